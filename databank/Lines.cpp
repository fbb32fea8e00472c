#include <algorithm>

#include "databank/private/State.h"
#include "logs/Logs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Text.h"

namespace Data {

namespace {

constexpr size_t kLineIndexes = 8;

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

// The lines of a databank, read through the text its index holds. A line
// outside that text moves it there: one open, one read and a close, so that
// reading line after line costs one read a window however large the file,
// never one open a line. A window read under another stamp than the index's
// (the file changed) serves the call that read it and is dropped after it.
class WindowLines {
 public:
  WindowLines(const std::string& path, TextWindow& window) : path_(path), window_(window) {}

  bool ReadLine(std::string& line) {
    int64_t end = window_.start + static_cast<int64_t>(window_.size);
    if (offset_ < window_.start || offset_ > end || (offset_ == end && !window_.to_end)) {
      Move();
      end = window_.start + static_cast<int64_t>(window_.size);
    }
    if (offset_ >= end) {
      line.clear();
      return false;
    }
    platform::TextLines lines(window_.Text());
    lines.SeekTo(offset_ - window_.start);
    lines.ReadLine(line);
    offset_ = window_.start + lines.Offset();
    return true;
  }
  int64_t Offset() const { return offset_; }
  void SeekTo(int64_t offset) { offset_ = offset; }

 private:
  // Reads the window that begins at the offset: the whole file when it is
  // small enough to keep, otherwise up to the last line end within the
  // window's size (twice the size, and so on, for a line longer than that).
  void Move() {
    platform::TextFile file(path_, platform::TextFile::Mode::kRead);
    platform::Stamp stamp = file.StampNow();
    bool whole = stamp.length <= State().most_kept_text;
    int64_t start = whole ? 0 : std::min(offset_, stamp.length);
    TextWindow& w = window_;
    for (size_t size = State().window_size;; size *= 2) {
      size_t wanted =
          whole ? static_cast<size_t>(stamp.length)
                : static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), stamp.length - start));
      // Fresh room is not cleared: the read fills it.
      if (w.capacity < wanted) {
        w.bytes.reset();
        w.bytes = platform::AllocateLargeBytes(wanted);
        w.capacity = wanted;
      }
      file.SeekTo(start);
      size_t used = 0;
      while (used < wanted) {
        size_t count = file.ReadInto(w.bytes.get() + used, wanted - used);
        if (count == 0) break;
        used += count;
      }
      w.size = used;
      w.start = start;
      w.to_end = start + static_cast<int64_t>(used) >= stamp.length;
      if (w.to_end) break;
      // The last line end before the final byte: a CR as the final byte may
      // be the first half of a CR LF.
      size_t cr = used >= 2 ? w.Text().rfind('\r', used - 2) : std::string::npos;
      if (cr != std::string::npos) {
        w.size = cr + (w.bytes[cr + 1] == '\n' ? 2 : 1);
        break;
      }
    }
    w.stamp = file.StampNow() == stamp ? stamp : platform::Stamp{};
    file.Close();
  }

  const std::string& path_;
  TextWindow& window_;
  int64_t offset_ = 0;
};

// Adds the start of the next line. A listing learns millions: past a few
// thousand, the room grows at once to what the file's length suggests, on
// large pages.
void LearnStart(LineIndex& index, int64_t offset) {
  platform::LargeVector<int64_t>& starts = index.starts;
  if (starts.size() == starts.capacity())
    starts.reserve(starts.size() < 4096
                       ? 2 * starts.size() + 16
                       : std::max(2 * starts.size(), static_cast<size_t>(index.stamp.length / 16)));
  starts.push_back(offset);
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
    LearnStart(index, offset);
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
    if (index.next_line == line_number && known == line_number - 1) {
      file.SeekTo(index.next_offset);
      number = known;
    } else if (known >= 1) {
      file.SeekTo(index.starts[known - 1]);
      number = known - 1;
    }
    std::string line;
    for (int64_t offset = file.Offset(); number < line_number && file.ReadLine(line);
         offset = file.Offset()) {
      ++number;
      if (number > static_cast<long>(index.starts.size())) LearnStart(index, offset);
      if (number == line_number && line.find('=') != std::string::npos) {
        result.key.assign(KeyViewOfLine(line));
        result.value.assign(ValueViewOfLine(line));
        found = true;
      }
    }
    if (number == line_number) {
      index.next_line = line_number + 1;
      index.next_offset = file.Offset();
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
// `stamp` (none: no file), into `result` (a listing passes the same entry
// line after line and so reuses its room); `within_call` as for IndexFor.
void LineUnderStamp(const std::string& databank, const std::string& path,
                    const std::optional<platform::Stamp>& stamp, long line_number, bool within_call,
                    Entry& result) {
  StoreState& state = State();
  result.key.clear();
  result.value.clear();
  if (!stamp || stamp->length == 0) return;
  if (!state.CachesOff) {
    const LineRow* hit = state.caches.line.FindSettled(
        *stamp, [&](const LineRow& row) { return row.name == databank && row.line == line_number; });
    if (hit != nullptr) {
      if (IoLogOn())
        LogIo("Database " + databank + " Query by linenumber [" + std::to_string(line_number) +
              "] ==>> DeCached [" + hit->entry.key + " = " + hit->entry.value + "]");
      result = hit->entry;
      return;
    }
  }
  LineIndex& index = IndexFor(path, *stamp, within_call);
  // The log line shows the serial that the file takes when it is opened, or
  // would take where its text is in memory already.
  int serial = platform::NextFileSerial();
  if (!index.text) {
    for (LineIndex& other : state.line_indexes) other.text.reset();
    index.text.emplace();
  }
  WindowLines lines(path, *index.text);
  bool found = FindLine(lines, index, line_number, result);
  if (index.text->stamp != *stamp) index.text.reset();
  if (!found) FillCount(databank, *stamp, index.count);
  if (!state.CachesOff) {
    LineRow& row = state.caches.line.Next();
    row.name = databank;
    row.stamp = stamp;
    row.line = line_number;
    row.entry = result;
  }
  if (IoLogOn())
    LogIo("Database " + databank + " serial " + SerialText(serial) + " QueryByLineNumber [" +
          std::to_string(line_number) + "] ==>> [" + result.key + "=" + result.value + "]");
}

}  // namespace

Entry QueryByLineNumber(const std::string& databank, long line_number) {
  std::string path = LinePath(databank);
  if (path.empty()) return {};
  Entry result;
  LineUnderStamp(databank, path, platform::StampOf(path), line_number, false, result);
  return result;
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
  Entry entry;
  std::string item;
  for (long n = 1;; ++n) {
    if (n % kLinesPerLook == 1) stamp = platform::StampOf(path);
    LineUnderStamp(databank, path, stamp, n, n > 1, entry);
    if (!entry.key.empty()) {
      item.assign(entry.key).append(" = ").append(entry.value);
      add(item);
    }
    if ((after_line && !after_line()) || (entry.key.empty() && entry.value.empty())) break;
  }
  log_batch.Finish();
}

bool ListedBefore(std::string_view a, std::string_view b) { return platform::CaseInsensitiveLess(a, b); }

}  // namespace Data
