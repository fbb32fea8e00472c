#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How one write of a databank changed its text, line by line: the lines it
// took out and those it put in, each with its place. Undo puts back exactly
// the lines a write took out, in their places, and Redo makes the write
// again, byte for byte; each only on the very text that the other leaves.
namespace explorer {

// A line of a databank's text as the store splits it (CR LF or a lone CR ends
// a line; a lone LF stays inside it): its bytes without the line end, its
// line end ("\r\n", "\r", or "" for a last line without one).
struct TextLine {
  std::string_view text;
  std::string_view end;
};
std::vector<TextLine> SplitLines(std::string_view text);

// Whether `line` holds "=" and its key is `key` (both trimmed, letter case
// aside), as the store matches keys.
bool IsLineOfKey(std::string_view line, std::string_view key);

struct LineChanges {
  // (index among the lines before, the line with its end)
  std::vector<std::pair<size_t, std::string>> removed;
  // (index among the lines after, the line with its end)
  std::vector<std::pair<size_t, std::string>> added;
  size_t before_hash = 0;  // of the whole text before
  size_t after_hash = 0;   // of the whole text after
};

// The changes from `before` to `after`, as the store's writes of the key
// `key` make them: lines dropped, the key's line changed where it stands,
// lines appended. A line that stays matches its place; a line of the key
// that gave way to another line of the key is one taken out and one put in.
LineChanges CompareTexts(std::string_view before, std::string_view after, std::string_view key);

// `text` with the changes undone (Undone) or made again (Redone); none when
// `text` is not the text the changes left (or began from).
std::optional<std::string> Undone(const LineChanges& changes, std::string_view text);
std::optional<std::string> Redone(const LineChanges& changes, std::string_view text);

// The changes the other way round: from the text after to the text before.
LineChanges Reversed(LineChanges changes);

}  // namespace explorer
