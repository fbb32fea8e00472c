// Set and RemoveEntry on a databank's text held in memory, as lines: a step
// finds its key's lines through an index instead of a scan, and a standard
// method drops lines by a mark instead of copying the text, so that a batch
// of many changes costs about one pass over a long databank.
#include "databank/private/Batch.h"

#include <algorithm>

#include "databank/private/EntryRules.h"
#include "databank/private/SetRules.h"
#include "databank/private/State.h"
#include "databank/private/Writing.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

using platform::Trim;

namespace {

// The hash of a key, trimmed, in lower case (FNV-1a); never 0, which marks
// a line without "=".
uint64_t KeyHash(std::string_view key) {
  uint64_t hash = 14695981039346656037ULL;
  for (char c : platform::TrimmedView(key)) {
    hash ^= static_cast<unsigned char>(platform::LowerChar(c));
    hash *= 1099511628211ULL;
  }
  return hash == 0 ? 1 : hash;
}

// Whether a standard method keeps a line that is not one of its key's: not a
// blank line, nor one that begins or ends with "=".
bool KeptByRewrite(std::string_view line) {
  std::string_view trimmed = platform::TrimmedView(line);
  return !trimmed.empty() && trimmed.front() != '=' && trimmed.back() != '=';
}

}  // namespace

Batch::Batch(const std::string& databank, const std::string& path) : databank_(databank), path_(path) {
  writable_ = !Trim(databank).empty() && !path.empty() && !platform::EndsWith(path, "\\");
  if (!writable_) return;
  RecoverMissingDatabank(databank, path);
  exists_ = present_ = platform::FileExists(path);
  if (!exists_) return;
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  read_serial_ = file.serial();
  read_ = file.ReadRest();
  file.Close();
  AddLines(read_);
  for (size_t index = 0; index < lines_.size(); ++index)
    if (lines_[index].key != 0) index_.emplace_back(lines_[index].key, index);
  std::sort(index_.begin(), index_.end());
  indexed_ = lines_.size();
}

void Batch::Set(const std::string& key, std::string value) {
  if (Trim(databank_).empty() || Trim(key).empty()) return;
  RequireStorable("Set", databank_, key, value);
  if (!writable_) return;
  Step step;
  step.key = key;
  step.value = std::move(value);
  Apply(step);
  steps_.push_back(std::move(step));
}

void Batch::RemoveEntry(const std::string& key) {
  Step step;
  step.removal = true;
  step.key = key;
  if (!Trim(databank_).empty() && !Trim(key).empty() && writable_) Apply(step);
  steps_.push_back(std::move(step));
}

void Batch::Change(const BatchChange& change) {
  if (Trim(change.value).empty())
    RemoveEntry(change.key);
  else
    Set(change.key, change.value);
}

void Batch::AddLines(std::string_view text) {
  if (lines_.empty()) lines_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) + 1);
  platform::TextLines lines(text);
  std::string_view line, end;
  while (lines.ReadLine(line, end)) {
    uint64_t key = line.find('=') == std::string_view::npos ? 0 : KeyHash(KeyViewOfLine(line));
    lines_.push_back({line, end, key, true});
  }
}

void Batch::ForLinesOf(const std::string& key, const std::function<bool(size_t)>& each) const {
  uint64_t hash = KeyHash(key);
  std::string_view wanted = platform::TrimmedView(key);
  auto matches = [&](size_t index) {
    const Line& line = lines_[index];
    return line.key == hash && line.live && platform::EqualsIgnoringCase(KeyViewOfLine(line.text), wanted);
  };
  // The lines as read come first, in place order, then the lines added.
  auto first = std::lower_bound(index_.begin(), index_.end(), std::make_pair(hash, size_t{0}));
  for (auto at = first; at != index_.end() && at->first == hash; ++at)
    if (matches(at->second) && !each(at->second)) return;
  for (size_t index = indexed_; index < lines_.size(); ++index)
    if (matches(index) && !each(index)) return;
}

std::optional<size_t> Batch::FirstLineOf(const std::string& key) const {
  std::optional<size_t> first;
  ForLinesOf(key, [&first](size_t index) {
    first = index;
    return false;
  });
  return first;
}

std::string Batch::Holds(const std::string& key) const {
  std::optional<size_t> line = present_ ? FirstLineOf(key) : std::nullopt;
  return line ? Trim(ValueOfLine(Trim(std::string(lines_[*line].text)))) : "";
}

void Batch::Append(const std::string& text) {
  // As platform::AppendText: a last line that lacks its line end is ended
  // first. (After a standard method every line is written with CR LF.)
  if (!rewritten_ && !lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
  AddLines(written_.emplace_back(text));
  present_ = true;
  changed_ = true;
}

// WriteOneEntry and RewriteWithEntry on the lines: the same choices, the
// same bytes, the same words for the log.
void Batch::Apply(Step& step) {
  if (Trim(step.value).empty()) {
    step.methods = "Removing. ";
    StandardMethod(step);
    return;
  }
  std::optional<size_t> found = present_ ? FirstLineOf(step.key) : std::nullopt;
  size_t index = found.value_or(lines_.size());
  std::optional<KeyLine> stored;
  if (index < lines_.size()) stored = KeyLine{std::string(lines_[index].text), 0};
  switch (ChooseWay(stored, step.value, step.methods)) {
    case Way::kAppend: Append(step.key + "=" + step.value + "\r\n"); break;
    case Way::kAlreadyRecorded: break;
    case Way::kStandardMethod: StandardMethod(step); break;
    case Way::kInPlace: {
      // The padded value is exactly as long as the room of its line.
      const std::string& old = stored->text;
      size_t at = old.find('=') + 1;
      long differing = 0;
      for (size_t i = 0; i < step.value.size(); ++i) differing += old[at + i] != step.value[i] ? 1 : 0;
      step.inscribed = differing;
      if (differing == 0) break;
      lines_[index].text = written_.emplace_back(old.substr(0, at) + step.value);  // the key stays
      changed_ = true;
      break;
    }
  }
}

void Batch::StandardMethod(Step& step) {
  step.methods += "Doesn't fit in or is empty (using standard method). ";
  std::string wanted = Trim(step.key);
  std::string tail = Trim(step.value).empty() ? "" : wanted + "=" + Trim(step.value) + "\r\n";
  if (!present_) {
    if (!tail.empty()) Append(tail);
    return;
  }
  // Every line of the key goes; so do blank lines and lines that begin or end
  // with "=", which are looked at once each (the lines added later are
  // entries, and an in-place write keeps a line an entry).
  ForLinesOf(wanted, [this](size_t index) {
    lines_[index].live = false;
    return true;
  });
  for (; filtered_ < lines_.size(); ++filtered_)
    if (!KeptByRewrite(lines_[filtered_].text)) lines_[filtered_].live = false;
  rewritten_ = true;
  if (!tail.empty()) AddLines(written_.emplace_back(tail));
  step.rewrote = true;
  changed_ = true;
}

// The lines that stand as they were read lie end to end in `read_`: runs of
// them are copied whole, not line by line.
std::string Batch::Text() const {
  static constexpr std::string_view kLineEnd = "\r\n";
  size_t size = 0;
  for (const Line& line : lines_)
    if (line.live) size += line.text.size() + (rewritten_ ? kLineEnd.size() : line.end.size());
  std::string text;
  text.reserve(size);
  const char* run = nullptr;  // the run of bytes not yet copied
  size_t run_size = 0;
  auto add = [&](std::string_view piece) {
    if (run != nullptr && run + run_size == piece.data()) {
      run_size += piece.size();
      return;
    }
    if (run != nullptr) text.append(run, run_size);
    run = piece.data();
    run_size = piece.size();
  };
  for (const Line& line : lines_) {
    if (!line.live) continue;
    add(line.text);
    add(rewritten_ && line.end != kLineEnd ? kLineEnd : line.end);
  }
  if (run != nullptr) text.append(run, run_size);
  return text;
}

int Batch::Commit(const WriteLock& held) {
  int serial = 0;
  if (changed_) serial = ReplaceDatabankText(held, databank_, path_, Text());
  // The steps' own lines, once they are all in the file. A step that rewrote
  // shows the serials of the one replacement: its new file and the read of
  // the old content.
  for (const Step& step : steps_) {
    if (step.removal) LogRemoveEntry(databank_, step.key);
    if (step.methods.empty()) continue;  // Set returned before writing anything
    Outcome outcome;
    outcome.methods = step.methods;
    outcome.inscribed = step.inscribed;
    if (step.rewrote) {
      outcome.databank_serial = serial;
      outcome.swap_serial = read_serial_;
    }
    LogClose(databank_, step.key, step.removal ? std::string() : step.value, outcome);
  }
  return serial;
}

}  // namespace Data
