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

// Reads `file` from where it stands to the first line of the key `key`.
// Lines end as ReadLine ends them: at CR LF, or at a lone CR. The lines are
// found in large blocks and compared where they stand, without a copy each.
std::optional<KeyLine> FindKeyLine(platform::TextFile& file, const std::string& key);

}  // namespace Data
