#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databank/Data.h"
#include "databank/private/KeyIndex.h"
#include "platform/Files.h"
#include "platform/Memory.h"

namespace Data {

// A group of three cached rows with its ring index. A row without a stamp is
// empty and matches nothing; each fill advances the ring and overwrites the
// row it lands on.
//
// A row whose stamp was not settled when it was filled (the file had changed
// within the last few seconds, platform::Stamp) may describe a file that has
// changed since under the same stamp: its callers either check it against
// the file (the key rows, whose answers must keep coming from the cache when
// they hold) or take it for a miss (Settled).
template <typename Row>
struct CacheGroup {
  std::array<Row, 3> rows{};
  int ring = 0;

  void Fill(Row row) { Next() = std::move(row); }

  // The row that the next fill overwrites, the ring advanced to it: a caller
  // that fills row after row assigns its fields there, reusing their room.
  Row& Next() {
    ring = (ring + 1) % 3;
    return rows[ring];
  }

  template <typename Match>
  Row* Find(const platform::Stamp& stamp, Match match) {
    for (Row& row : rows)
      if (row.stamp && *row.stamp == stamp && match(row)) return &row;
    return nullptr;
  }

  // A matching row that can be trusted without reading the file: settled
  // (an unsettled one of the same stamp beside it does not hide it).
  template <typename Match>
  const Row* FindSettled(const platform::Stamp& stamp, Match match) {
    for (const Row& row : rows)
      if (row.stamp && *row.stamp == stamp && row.stamp->settled && match(row)) return &row;
    return nullptr;
  }
};

struct KeyRow {  // read cache and write cache
  std::string path;
  std::optional<platform::Stamp> stamp;
  std::string key;
  std::string value;
};

struct LineRow {
  std::string name;
  std::optional<platform::Stamp> stamp;
  long line = 0;
  Entry entry;
};

struct SerialRow {
  std::string name;
  std::optional<platform::Stamp> stamp;
  std::string prefix;
  long number = 0;
};

struct CountRow {
  std::string name;
  std::optional<platform::Stamp> stamp;
  long count = 0;
};

struct Caches {
  CacheGroup<KeyRow> read;
  CacheGroup<KeyRow> write;
  CacheGroup<LineRow> line;
  CacheGroup<SerialRow> serial;
  CacheGroup<CountRow> count;
};

// A stretch of a databank's text as read under `stamp`, from file offset
// `start`. It ends at the end of a line (never between a CR and what follows
// it) or at the end of the file (`to_end`), so every line read from it is
// whole.
struct TextWindow {
  platform::LargeBytes bytes;  // `capacity` bytes, the first `size` of them the text
  size_t capacity = 0;
  size_t size = 0;
  int64_t start = 0;
  bool to_end = false;
  platform::Stamp stamp;
  std::string_view Text() const { return {bytes.get(), size}; }
};

// Where each line of a databank begins, for the file's stamp, so that asking
// for line n seeks instead of reading from the start. Learnt while reading;
// a changed stamp invalidates it.
struct LineIndex {
  std::string path;
  platform::Stamp stamp;
  platform::LargeVector<int64_t> starts;  // starts[i]: the offset of line i + 1
  bool complete = false;                  // read to the end: `starts` holds every line
  long count = 0;                         // the line count, once complete
  uint64_t last_use = 0;
  // Text of the file held in memory, so that later lines are taken from it
  // without reading the file again: the whole file when it is small enough
  // to keep, otherwise a window over it that moves on as lines are asked for.
  std::optional<TextWindow> text;
  // Where the line after the one read last begins: a listing asks for the
  // lines one after another.
  long next_line = 0;
  int64_t next_offset = 0;
};

// A databank file as the key scans have seen it, under one settled stamp.
// A file scanned a second time under its stamp is being read again and
// again (by a long-running reader): it then gets a key index, so that the
// scans behind later misses cost a lookup and the read of one line.
struct ScannedFile {
  std::string path;
  platform::Stamp stamp;
  int scans = 0;
  uint64_t last_use = 0;
  std::optional<KeyIndex> index;
  bool too_large = false;  // its index alone would exceed the budget
};

struct StoreState {
  std::string tempdir;
  std::string runpath;
  bool WriteCacheOff = false;
  bool CachesOff = false;
  bool Initialising = false;
  std::string LastDatabankName;
  std::string LastDatabankPath;
  Caches caches;
  std::vector<LineIndex> line_indexes;  // a few, the most recently used
  uint64_t line_index_uses = 0;
  // Files up to this size are kept whole with their line index, one text at
  // a time (a listing goes through one databank); larger ones are read
  // through a window of `window_size` bytes that moves on. Tests make both
  // small to reach windows with small files.
  int64_t most_kept_text = 64 << 20;
  size_t window_size = 8 << 20;
  // The files scanned for keys lately (a few; the least recently used gives
  // way), and the memory that their key indexes may take together (0: none
  // is built).
  std::vector<ScannedFile> scanned_files;
  uint64_t scanned_file_uses = 0;
  size_t key_index_budget = 256 << 20;
  // The widest vectors, in bytes, that the key scan may take where the
  // processor has them; tests narrow it to check each form on one processor.
  size_t widest_scan = 64;
};

// The one instance for the program; tests reset it by assigning {}.
StoreState& State();

// Writes `message` to Database_IO.log while the store's log is on.
void LogIo(const std::string& message);
// Whether the store's log is on: loops that log a line a step build the
// line only then.
bool IoLogOn();

// KeyOfLine and ValueOfLine as views of `line`, for loops that run for every
// line.
std::string_view KeyViewOfLine(std::string_view line);
std::string_view ValueViewOfLine(std::string_view line);

// A file serial as log lines show it: empty where no file was opened (0).
std::string SerialText(int serial);

}  // namespace Data
