/*
 * Searches a queue of databanks breadth-first. Name puts a databank at the back of pending_ unless
 * its resolved host path was named before. Step opens the front one through OpenNext, feeds its
 * lines one at a time to ReadLine, and calls CloseCurrent at the end of its listing. ReadLine
 * reports matches and queues any databank that an entry's value names. The counts and the unread
 * and passed-over lists last for the whole search, and Summary reads them.
 */
#include "explorer/SearchAll.h"

#include "explorer/Entries.h"
#include "explorer/Export.h"
#include "explorer/MainBox.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Rewrite.h"
#include "platform/Text.h"

namespace explorer {

std::string NamedDatabank(const std::string& value, std::string* passed_over) {
  std::string path = DrivePathIn(value);
  // Only a path that MainBox guesses as "DSP" counts. Without `passed_over`, anything but an
  // existing file simply gives "".
  if (path.empty() || MainBox::GuessFormat(path) != "DSP") return "";
  if (platform::FileExists(path)) return path;
  if (passed_over == nullptr) return "";
  // A folder or a missing file is named often (a setting, a databank not
  // made yet) and is no databank to search; what else stands there is told.
  platform::HostLook look = platform::LookUp(path);
  if (look.exists && !look.info.IsFolder() && !look.info.IsRegular())
    *passed_over = "not a regular file (a FIFO, a socket or a device)";
  else if (!look.exists && !platform::NameIsFree(path))
    *passed_over = "a link that leads nowhere or round in a loop";
  return "";
}

DatabankSearch::DatabankSearch(std::string text, const std::string& root, SearchOptions options)
    : match_(std::move(text), std::move(options)) {
  // With an empty match nothing is queued, so the search is Done at once and Step returns false.
  if (!match_.Empty()) Name(root);
}

std::string ResultsCsv(const std::deque<SearchHit>& hits) {
  // The header and every record end in CR LF.
  std::string csv = "databank,key,value\r\n";
  for (const SearchHit& hit : hits)
    csv += CsvField(hit.databank) + "," + CsvField(hit.entry.key) + "," + CsvField(hit.entry.value) + "\r\n";
  return csv;
}

DatabankSearch::~DatabankSearch() = default;

void DatabankSearch::Name(const std::string& databank) {
  std::string host_path;
  try {
    // The key against repeats is the host path with every link resolved. Two names for one file
    // queue it once, and a databank that leads back to itself adds nothing. A name that cannot be
    // resolved is listed as unread and is not queued.
    host_path = platform::WithoutLinks(platform::ToHost(platform::AbsolutePath(databank)));
  } catch (const platform::Error& error) {
    unread_.push_back({databank, error.what()});
    return;
  }
  if (named_host_paths_.insert(host_path).second) pending_.push_back(databank);
}

bool DatabankSearch::OpenNext() {
  // A databank that fails to open counts as read and as unread, and the next one is tried, so a
  // bad file never stalls a Step.
  while (!pending_.empty()) {
    reading_ = pending_.front();
    pending_.pop_front();
    current_matched_ = false;
    current_lines_ = current_entries_ = 0;
    current_unread_ = false;
    current_passed_over_.clear();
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
  // A databank that gave no entries and no read error gets a reason: "empty" when no line was read
  // at all.
  if (current_entries_ == 0 && !current_unread_ && current_passed_over_.empty())
    current_passed_over_ = current_lines_ == 0 ? "empty" : "lists no entries: its first line has no \"=\"";
  // Any entries, or a read error, make the databank count as searched. Otherwise it is listed as
  // passed over and not counted.
  if (current_entries_ > 0 || current_passed_over_.empty())
    ++read_;
  else
    PassOver(reading_, current_passed_over_);
  reading_.clear();
}

void DatabankSearch::PassOver(const std::string& databank, const std::string& why) {
  // Passed-over databanks are kept apart by their name as written, so one named twice is listed
  // once.
  for (const UnreadDatabank& passed : passed_over_)
    if (passed.databank == databank) return;
  passed_over_.push_back({databank, why});
}

bool DatabankSearch::ReadLine(const std::function<void(const SearchHit&)>& found) {
  try {
    // The listing's rules: a line without "=" ends it, and so does a line
    // with neither key nor value; a line with a value alone is passed over.
    if (!file_->ReadLine(line_)) return false;
  } catch (const platform::Error& error) {
    unread_.push_back({reading_, error.what()});
    current_unread_ = true;
    return false;
  }
  ++current_lines_;
  // A NUL byte means binary data, and reading this databank ends here.
  if (line_.find('\0') != std::string::npos) {
    // No text: what follows is not read as entries.
    current_passed_over_ = "holds binary data";
    return false;
  }
  if (line_.find('=') == std::string::npos) return false;
  SearchHit hit{reading_, {Data::KeyOfLine(line_), Data::ValueOfLine(line_)}};
  // A line with an empty key goes on when it holds a value and ends the listing when it holds
  // nothing.
  if (hit.entry.key.empty()) return !hit.entry.value.empty();
  ++current_entries_;
  // Only a databank that match_ reports for yields hits. Its values are still followed below, so
  // databanks that it names are searched either way.
  if (match_.Reports(reading_) && (match_.In(hit.entry.key) || match_.In(hit.entry.value))) {
    ++matches_;
    // A databank counts among the matched once, at its first match.
    if (!current_matched_) ++matched_databanks_;
    current_matched_ = true;
    found(hit);
  }
  std::string named;
  std::string passed_over;
  try {
    // A failure while looking at a named path is listed as unread under the path the value holds;
    // the search goes on.
    named = NamedDatabank(hit.entry.value, &passed_over);
  } catch (const platform::Error& error) {
    unread_.push_back({DrivePathIn(hit.entry.value), error.what()});
  }
  if (!named.empty()) Name(named);
  if (!passed_over.empty()) PassOver(DrivePathIn(hit.entry.value), passed_over);
  return true;
}

bool DatabankSearch::Step(long lines, const std::function<void(const SearchHit&)>& found) {
  for (long line = 0; line < lines; ++line) {
    // Each turn reads one line or closes a file. With two pending databanks of 10 entries each,
    // and nothing more named, Step(64) reads A in turns 1–10 and closes it in turn 11. It reads B
    // in turns 12–21, closes it in turn 22, and returns false in turn 23.
    if (file_ == nullptr && !OpenNext()) return false;
    if (!ReadLine(found)) CloseCurrent();
  }
  // This also returns false when the last file closed on the final turn.
  return !Done();
}

void DatabankSearch::Stop() {
  // reading_ is cleared so that Summary no longer names a databank being read; the counts stay.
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
  // Lists the names after a count, comma-separated. pop_back drops the last comma, giving for
  // example "; 2 passed over: A, B".
  auto name_all = [&summary](const std::vector<UnreadDatabank>& databanks, const std::string& what) {
    if (databanks.empty()) return;
    summary += "; " + std::to_string(databanks.size()) + " " + what + ":";
    for (const UnreadDatabank& databank : databanks) summary += " " + databank.databank + ",";
    summary.pop_back();
  };
  name_all(passed_over_, "passed over");
  name_all(unread_, "could not be read");
  return summary;
}

}  // namespace explorer
