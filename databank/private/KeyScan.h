#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace Data {

// The first line of a databank whose key (the text before its first "=",
// trimmed of blanks) equals a key, letter case aside: its text as stored and
// the byte offset at which it begins.
struct KeyLine {
  std::string text;
  int64_t offset = 0;
};

// Whether the key part [begin, end) of a line, trimmed of blanks, equals
// `wanted` (trimmed, upper case) with ASCII letters folded. KeyOfLine and
// EqualsIgnoringCase say the same, but this runs for every line that may
// hold the key, where calling them made a scan take half as long again.
bool KeyMatches(const char* begin, const char* end, const std::string& wanted);

// What the key index of the file at `path` under `stamp` answers for `key`:
// the key's first line, or none when no line holds it (`indexed`); nothing
// when the file has no index under that stamp or the stamp is not settled.
struct IndexAnswer {
  bool indexed = false;
  std::optional<KeyLine> line;
};
IndexAnswer FindInKeyIndex(const std::string& path, const platform::Stamp& stamp, const std::string& key);

// Reads `file` from where it stands to the first line of the key `key`.
// Lines end as ReadLine ends them: at CR LF, or at a lone CR. The lines are
// found in large blocks and compared where they stand, without a copy each.
// A file read from its start that was scanned before under the same settled
// stamp is answered from its key index instead (State's scanned_files):
// the file is then read as a whole once, to build the index, and after that
// one line a lookup.
std::optional<KeyLine> FindKeyLine(platform::TextFile& file, const std::string& key);

}  // namespace Data
