#include <algorithm>

#include "databank/private/State.h"
#include "logs/Logs.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

constexpr size_t kLineIndexes = 8;
// Texts up to this size are kept with their index, one at a time: a
// listing goes through one databank.
constexpr int64_t kMostKeptText = 64 << 20;

// The line index of `path` for its current stamp; a stale one is started
// afresh, and the least recently used gives way when all are taken. An index
// learnt under a stamp that was not settled is trusted only within the call
// that learnt it (`within_call`: a listing going on through the lines).
LineIndex& IndexFor(const std::string& path, const platform::Stamp& stamp, bool within_call) {
  StoreState& state = State();
  std::vector<LineIndex>& indexes = state.line_indexes;
  auto found = std::find_if(indexes.begin(), indexes.end(),
                            [&](const LineIndex& index) { return index.path == path; });
  bool unknown = found == indexes.end();
  if (unknown && indexes.size() < kLineIndexes) {
    found = indexes.emplace(indexes.end());
  } else if (unknown) {
    found = std::min_element(indexes.begin(), indexes.end(),
                             [](const LineIndex& a, const LineIndex& b) { return a.last_use < b.last_use; });
  }
  if (unknown || found->stamp != stamp || (!found->stamp.settled && !within_call))
    *found = LineIndex{path, stamp, {}, false, 0, 0, std::nullopt};
  found->last_use = ++state.line_index_uses;
  return *found;
}

// Reads the file from where the index knows lines to its end, learning every
// line start, and completes the index with the line count.
template <typename Lines>
void ReadToEnd(Lines& file, LineIndex& index) {
  if (index.complete) return;
  std::string line;
  if (!index.starts.empty()) {
    file.SeekTo(index.starts.back());
    index.starts.pop_back();
  }
  platform::LineCount count(static_cast<long>(index.starts.size()));
  for (int64_t offset = file.Offset(); file.ReadLine(line); offset = file.Offset()) {
    index.starts.push_back(offset);
    count.Saw(line);
  }
  index.complete = true;
  index.count = count.Lines();
}

// Reads line `line_number` into `result` (found: the line holds "="),
// learning the beginnings of the lines on the way; reads to the end when the
// line is not in the file.
template <typename Lines>
bool FindLine(Lines& file, LineIndex& index, long line_number, Entry& result) {
  bool found = false;
  if (line_number >= 1 && (!index.complete || line_number <= static_cast<long>(index.starts.size()))) {
    // Start at the nearest line whose beginning is known.
    long known = std::min<long>(line_number, static_cast<long>(index.starts.size()));
    long number = 0;
    if (known >= 1) {
      file.SeekTo(index.starts[known - 1]);
      number = known - 1;
    }
    std::string line;
    for (int64_t offset = file.Offset(); number < line_number && file.ReadLine(line);
         offset = file.Offset()) {
      ++number;
      if (number > static_cast<long>(index.starts.size())) index.starts.push_back(offset);
      if (number == line_number && line.find('=') != std::string::npos) {
        result = {KeyOfLine(line), ValueOfLine(line)};
        found = true;
      }
    }
  }
  if (!found) ReadToEnd(file, index);
  return found;
}

// The rows carry the stamp under which the file was read: should another
// program change the file meanwhile, they miss instead of describing it.
void FillCount(const std::string& databank, const platform::Stamp& stamp, long count) {
  if (!State().CachesOff) State().caches.count.Fill({databank, stamp, count});
}

// The resolved path of a databank whose lines can be asked for, or "".
std::string LinePath(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  return path.empty() || platform::EndsWith(path, "\\") ? "" : path;
}

// Line `line_number` of the databank at `path`, whose stamp was taken at
// `stamp` (none: no file); `within_call` as for IndexFor.
Entry LineUnderStamp(const std::string& databank, const std::string& path,
                     const std::optional<platform::Stamp>& stamp, long line_number, bool within_call) {
  StoreState& state = State();
  Entry result;
  if (!stamp || stamp->length == 0) return result;
  if (!state.CachesOff) {
    const LineRow* hit = state.caches.line.FindSettled(
        *stamp, [&](const LineRow& row) { return row.name == databank && row.line == line_number; });
    if (hit != nullptr) {
      if (IoLogOn())
        LogIo("Database " + databank + " Query by linenumber [" + std::to_string(line_number) +
              "] ==>> DeCached [" + hit->entry.key + " = " + hit->entry.value + "]");
      return hit->entry;
    }
  }
  LineIndex& index = IndexFor(path, *stamp, within_call);
  // A file whose text the index holds is not read again: its log line shows
  // the serial that the file would have taken.
  int serial = platform::NextFileSerial();
  bool found = false;
  if (index.text) {
    platform::TextLines lines(*index.text);
    found = FindLine(lines, index, line_number, result);
  } else {
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    serial = file.serial();
    if (stamp->length <= kMostKeptText && file.StampNow() == *stamp) {
      std::string text = file.ReadRest();
      // Kept only when the file did not change while it was read, and only
      // one text at a time.
      if (file.StampNow() == *stamp) {
        for (LineIndex& other : state.line_indexes) other.text.reset();
        index.text = std::move(text);
      }
    }
    if (index.text) {
      platform::TextLines lines(*index.text);
      found = FindLine(lines, index, line_number, result);
    } else {
      file.SeekTo(0);
      found = FindLine(file, index, line_number, result);
    }
    file.Close();
  }
  if (!found) FillCount(databank, *stamp, index.count);
  if (!state.CachesOff) state.caches.line.Fill({databank, stamp, line_number, result});
  if (IoLogOn())
    LogIo("Database " + databank + " serial " + SerialText(serial) + " QueryByLineNumber [" +
          std::to_string(line_number) + "] ==>> [" + result.key + "=" + result.value + "]");
  return result;
}

}  // namespace

Entry QueryByLineNumber(const std::string& databank, long line_number) {
  std::string path = LinePath(databank);
  if (path.empty()) return {};
  return LineUnderStamp(databank, path, platform::StampOf(path), line_number, false);
}

long CountLines(const std::string& databank) {
  StoreState& state = State();
  std::string path = ResolveDatabank(databank);
  if (platform::FileLength(path) == 0) return 0;
  std::optional<platform::Stamp> stamp = platform::StampOf(path);
  if (!state.CachesOff && stamp) {
    const CountRow* hit =
        state.caches.count.FindSettled(*stamp, [&](const CountRow& row) { return row.name == databank; });
    if (hit != nullptr) return hit->count;
  }
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  int serial = file.serial();
  LineIndex unkept;  // a file without a stamp (hidden) is not indexed
  LineIndex& index = stamp ? IndexFor(path, *stamp, false) : unkept;
  ReadToEnd(file, index);
  file.Close();
  if (stamp) FillCount(databank, *stamp, index.count);
  LogIo("Database " + databank + " serial " + SerialText(serial) + "(number of lines) ==>> [" +
        std::to_string(index.count) + "]");
  return index.count;
}

void ListDataStorage(const std::string& databank, const std::function<void(const std::string&)>& add,
                     const std::function<bool()>& after_line) {
  // Lines 1, 2, 3, ... as QueryByLineNumber gives them, log lines and cache
  // rows included; the file's stamp is taken afresh every few hundred lines
  // rather than for every line, so that a listing costs a pass over the
  // file's text and not a look at the file per line. A file changed
  // meanwhile is noticed at the next look, and the lines from there on are
  // the new file's. The log lines are written in batches, for the same
  // reason.
  constexpr long kLinesPerLook = 256;
  std::string path = LinePath(databank);
  if (path.empty()) return;
  Logs::Batch log_batch;
  std::optional<platform::Stamp> stamp;
  std::string item;
  for (long n = 1;; ++n) {
    if (n % kLinesPerLook == 1) stamp = platform::StampOf(path);
    Entry entry = LineUnderStamp(databank, path, stamp, n, n > 1);
    if (!entry.key.empty()) {
      item.assign(entry.key).append(" = ").append(entry.value);
      add(item);
    }
    if ((after_line && !after_line()) || (entry.key.empty() && entry.value.empty())) break;
  }
  log_batch.Finish();
}

}  // namespace Data
