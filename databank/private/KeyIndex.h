#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databank/private/KeyScan.h"

namespace Data {

// A databank's text kept in memory with where the first line of each key
// begins, by a hash of the key as the store matches keys (trimmed of
// blanks, ASCII letters in upper case). A lookup answers as a scan of the
// text from its start would, without the scan.
class KeyIndex {
 public:
  // Indexes the lines of `text` (a whole file): lines end at CR LF or a lone
  // CR; a line without "=" holds no key.
  explicit KeyIndex(std::string text);

  // The first line of the key `wanted` (trimmed, upper case) and where it
  // begins, or none when no line holds the key.
  std::optional<KeyLine> Find(const std::string& wanted) const;
  // The memory the index takes, its text included.
  size_t Bytes() const { return text_.capacity() + slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0: empty
    int64_t offset = 0;
  };
  std::string text_;
  // Open addressing, a power of two, at most three quarters full. Two keys of one hash
  // share the slot of the first line of either: Find then searches the text
  // from that line on (neither key has a line before it).
  std::vector<Slot> slots_;
};

// The hash under which KeyIndex files a key: of the bytes of the key part
// [begin, end) of a line trimmed of blanks, ASCII letters folded to upper
// case. Never 0.
uint64_t KeyHash(const char* begin, const char* end);

}  // namespace Data
