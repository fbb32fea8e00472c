#pragma once

#include <array>
#include <optional>
#include <string>

#include "databank/Data.h"
#include "platform/Files.h"

namespace Data {

// A group of three cached rows with its ring index. A row without a stamp is
// empty and matches nothing; each fill advances the ring and overwrites the
// row it lands on.
template <typename Row>
struct CacheGroup {
  std::array<Row, 3> rows{};
  int ring = 0;

  void Fill(Row row) {
    ring = (ring + 1) % 3;
    rows[ring] = std::move(row);
  }

  template <typename Match>
  const Row* Find(const platform::Stamp& stamp, Match match) const {
    for (const Row& row : rows)
      if (row.stamp && *row.stamp == stamp && match(row)) return &row;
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

struct StoreState {
  std::string tempdir;
  std::string runpath;
  bool IoLogEnabled = false;
  bool WriteCacheOff = false;
  bool CachesOff = false;
  bool Initialising = false;
  std::string LastDatabankName;
  std::string LastDatabankPath;
  Caches caches;
};

// The one instance for the program; tests reset it by assigning {}.
StoreState& State();

// Writes `message` to Database_IO.log while the store's log is on.
void LogIo(const std::string& message);

// A file serial as log lines show it: empty where no file was opened (0).
std::string SerialText(int serial);

}  // namespace Data
