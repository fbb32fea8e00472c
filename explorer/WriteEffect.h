#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a write of one key would do to a databank beyond the key's own value,
// worked out from the text before and after it: lines that the store drops
// (its standard method leaves out blank lines and lines that begin or end
// with "="), and a key line that would stand behind the line where a listing
// stops (the first line that yields no entry), out of the window's sight.
namespace explorer {

struct NumberedLine {
  long number = 0;  // from 1, as the store counts lines
  std::string text;
  bool operator==(const NumberedLine&) const = default;
};

struct WriteEffect {
  std::vector<NumberedLine> dropped;  // lines of other keys or of none, numbered as the file stands now
  // When the key's line would stand behind it: the line where the listing
  // would stop, numbered as the file stands now.
  std::optional<NumberedLine> listing_stop;
  bool Harmless() const { return dropped.empty() && !listing_stop; }
};

WriteEffect EffectOf(std::string_view before, std::string_view after, std::string_view key);

// The effect in words, naming the lines, for the question before the write;
// "" for a harmless one.
std::string Described(const std::string& key, const WriteEffect& effect);

}  // namespace explorer
