/*
 * Records the line-by-line difference between two texts so that the change can be undone or redone
 * on a text later. CompareTexts walks the old lines against the new ones in one forward pass,
 * noting removed lines by old index and added lines by new index, and keeps a hash of each whole
 * text. Undone and Redone check the given text's hash, rebuild it with Applied, and accept the
 * result only when its hash is the one expected. Reversed swaps the two sides.
 */
#include "explorer/LineChanges.h"

#include <functional>
#include <utility>

#include "databank/Data.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace explorer {

namespace {

size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::string Whole(const TextLine& line) {
  std::string whole(line.text);
  whole += line.end;
  return whole;
}

// The lines of `from` without those taken out, with those put in at their
// places: the text on the other side of the changes.
std::string Applied(std::string_view from, const std::vector<std::pair<size_t, std::string>>& out,
                    const std::vector<std::pair<size_t, std::string>>& in) {
  // The lines are views into `from`, so `from` must outlive `kept`.
  std::vector<TextLine> lines = SplitLines(from);
  std::vector<std::string_view> kept;
  kept.reserve(lines.size() + in.size());
  size_t next_out = 0;
  for (size_t index = 0; index < lines.size(); ++index) {
    // `out` must be in ascending index order, as CompareTexts makes it.
    if (next_out < out.size() && out[next_out].first == index) {
      ++next_out;
      continue;
    }
    // One view spans the text and its line end, so these must lie next to each other in `from`.
    kept.push_back(
        std::string_view(lines[index].text.data(), lines[index].text.size() + lines[index].end.size()));
  }
  std::string text;
  text.reserve(from.size());
  size_t next_in = 0;
  size_t place = 0;
  // Puts in each line whose index is the current output place, counting it as a place too: kept
  // "a", "c" with in (1, "b") gives "abc".
  auto put_in = [&] {
    for (; next_in < in.size() && in[next_in].first == place; ++next_in, ++place) text += in[next_in].second;
  };
  for (std::string_view line : kept) {
    put_in();
    text += line;
    ++place;
  }
  // Lines put in after every kept line go at the end.
  put_in();
  return text;
}

}  // namespace

std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  platform::TextLines reader(text);
  std::string_view line, end;
  while (reader.ReadLine(line, end)) lines.push_back({line, end});
  return lines;
}

bool IsLineOfKey(std::string_view line, std::string_view key) {
  return line.find('=') != std::string_view::npos &&
         platform::EqualsIgnoringCase(Data::KeyOfLine(std::string(line)), platform::TrimmedView(key));
}

LineChanges CompareTexts(std::string_view before, std::string_view after, std::string_view key) {
  LineChanges changes;
  changes.before_hash = HashOf(before);
  changes.after_hash = HashOf(after);
  std::vector<TextLine> old_lines = SplitLines(before);
  std::vector<TextLine> new_lines = SplitLines(after);
  size_t next = 0;  // the first line after that no line before matched yet
  for (size_t index = 0; index < old_lines.size(); ++index) {
    const TextLine& line = old_lines[index];
    // No look-ahead: before "a b c" and after "a c" keeps "a", removes "b" since "c" does not
    // equal it, then keeps "c".
    bool stays = next < new_lines.size() && new_lines[next].text == line.text;
    // A line of `key` replaced by another line of `key` counts as rewritten at that spot rather
    // than removed.
    bool rewritten = !stays && next < new_lines.size() && IsLineOfKey(line.text, key) &&
                     IsLineOfKey(new_lines[next].text, key);
    if (!stays && !rewritten) {
      changes.removed.emplace_back(index, Whole(line));
      continue;
    }
    // A line that stays may have been given another line end.
    if (rewritten || new_lines[next].end != line.end) {
      // A rewritten line, or one with a new line end, is both removed and added, so replaying
      // restores its exact bytes.
      changes.removed.emplace_back(index, Whole(line));
      changes.added.emplace_back(next, Whole(new_lines[next]));
    }
    ++next;
  }
  // New lines left after the last match are added at the end.
  for (; next < new_lines.size(); ++next) changes.added.emplace_back(next, Whole(new_lines[next]));
  return changes;
}

std::optional<std::string> Undone(const LineChanges& changes, std::string_view text) {
  // Text that has changed since the change gives nothing rather than a wrong undo.
  if (HashOf(text) != changes.after_hash) return std::nullopt;
  std::string undone = Applied(text, changes.added, changes.removed);
  // The rebuilt text must hash to the text before the change, or nothing is returned.
  if (HashOf(undone) != changes.before_hash) return std::nullopt;
  return undone;
}

std::optional<std::string> Redone(const LineChanges& changes, std::string_view text) {
  if (HashOf(text) != changes.before_hash) return std::nullopt;
  std::string redone = Applied(text, changes.removed, changes.added);
  if (HashOf(redone) != changes.after_hash) return std::nullopt;
  return redone;
}

LineChanges Reversed(LineChanges changes) {
  std::swap(changes.removed, changes.added);
  std::swap(changes.before_hash, changes.after_hash);
  return changes;
}

}  // namespace explorer
