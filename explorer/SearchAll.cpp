#include "explorer/SearchAll.h"

#include "explorer/Entries.h"
#include "explorer/MainBox.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace explorer {

std::string NamedDatabank(const std::string& value) {
  std::string path = DrivePathIn(value);
  if (path.empty() || MainBox::GuessFormat(path) != "DSP" || !platform::FileExists(path)) return "";
  return path;
}

DatabankSearch::DatabankSearch(std::string text, const std::string& root) : text_(std::move(text)) {
  if (!text_.empty()) Name(root);
}

DatabankSearch::~DatabankSearch() = default;

void DatabankSearch::Name(const std::string& databank) {
  std::string host_path;
  try {
    host_path = platform::WithoutLinks(platform::ToHost(platform::AbsolutePath(databank)));
  } catch (const platform::Error& error) {
    unread_.push_back({databank, error.what()});
    return;
  }
  if (named_host_paths_.insert(host_path).second) pending_.push_back(databank);
}

bool DatabankSearch::OpenNext() {
  while (!pending_.empty()) {
    reading_ = pending_.front();
    pending_.pop_front();
    current_matched_ = false;
    try {
      file_ = std::make_unique<platform::TextFile>(reading_, platform::TextFile::Mode::kRead);
      return true;
    } catch (const platform::Error& error) {
      unread_.push_back({reading_, error.what()});
      ++read_;
    }
  }
  reading_.clear();
  return false;
}

void DatabankSearch::CloseCurrent() {
  file_.reset();
  reading_.clear();
  ++read_;
}

bool DatabankSearch::ReadLine(const std::function<void(const SearchHit&)>& found) {
  try {
    // The listing's rules: a line without "=" ends it, and so does a line
    // with neither key nor value; a line with a value alone is passed over.
    if (!file_->ReadLine(line_) || line_.find('=') == std::string::npos) return false;
  } catch (const platform::Error& error) {
    unread_.push_back({reading_, error.what()});
    return false;
  }
  SearchHit hit{reading_, {Data::KeyOfLine(line_), Data::ValueOfLine(line_)}};
  if (hit.entry.key.empty()) return !hit.entry.value.empty();
  if (platform::ContainsIgnoringCase(hit.entry.key, text_) ||
      platform::ContainsIgnoringCase(hit.entry.value, text_)) {
    ++matches_;
    if (!current_matched_) ++matched_databanks_;
    current_matched_ = true;
    found(hit);
  }
  std::string named;
  try {
    named = NamedDatabank(hit.entry.value);
  } catch (const platform::Error& error) {
    unread_.push_back({DrivePathIn(hit.entry.value), error.what()});
  }
  if (!named.empty()) Name(named);
  return true;
}

bool DatabankSearch::Step(long lines, const std::function<void(const SearchHit&)>& found) {
  for (long line = 0; line < lines; ++line) {
    if (file_ == nullptr && !OpenNext()) return false;
    if (!ReadLine(found)) CloseCurrent();
  }
  return !Done();
}

void DatabankSearch::Stop() {
  file_.reset();
  pending_.clear();
  reading_.clear();
}

std::string DatabankSearch::Summary() const {
  std::string summary = std::to_string(matches_) + (matches_ == 1 ? " match" : " matches") + " in " +
                        std::to_string(matched_databanks_) +
                        (matched_databanks_ == 1 ? " databank" : " databanks") + " (" +
                        std::to_string(read_) + " searched)";
  if (!reading_.empty()) summary += "; reading " + reading_;
  if (!unread_.empty()) {
    summary += "; " + std::to_string(unread_.size()) + " could not be read:";
    for (const UnreadDatabank& unread : unread_) summary += " " + unread.databank + ",";
    summary.pop_back();
  }
  return summary;
}

}  // namespace explorer
