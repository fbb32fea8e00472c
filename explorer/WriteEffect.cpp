#include "explorer/WriteEffect.h"

#include <algorithm>
#include <unordered_set>

#include "databank/Data.h"
#include "explorer/LineChanges.h"
#include "platform/Text.h"

namespace explorer {

namespace {

// A line that yields the empty entry: no "=", or nothing but blanks around it.
bool StopsListing(std::string_view line) {
  if (line.find('=') == std::string_view::npos) return true;
  std::string text(line);
  return Data::KeyOfLine(text).empty() && Data::ValueOfLine(text).empty();
}

std::string Quoted(const NumberedLine& line) {
  constexpr size_t kShown = 60;
  std::string text = line.text.size() > kShown ? line.text.substr(0, kShown) + "…" : line.text;
  return "line " + std::to_string(line.number) + " \"" + text + "\"";
}

}  // namespace

WriteEffect EffectOf(std::string_view before, std::string_view after, std::string_view key) {
  WriteEffect effect;
  LineChanges changes = CompareTexts(before, after, key);
  std::vector<TextLine> new_lines = SplitLines(after);
  std::unordered_set<std::string_view> put_in;
  for (const auto& [index, line] : changes.added) put_in.insert(new_lines[index].text);
  std::vector<size_t> lost;  // lines before that the text after lacks, in order
  for (const auto& [index, line] : changes.removed) {
    std::string_view text = line;
    text.remove_suffix(text.ends_with("\r\n") ? 2 : text.ends_with('\r') ? 1 : 0);
    // A line given another line end only is no line lost.
    if (put_in.contains(text)) continue;
    lost.push_back(index);
    if (!IsLineOfKey(text, key)) effect.dropped.push_back({static_cast<long>(index) + 1, std::string(text)});
  }
  bool behind_stop = false;
  for (const TextLine& line : new_lines) {
    if (IsLineOfKey(line.text, key)) break;
    if (StopsListing(line.text)) {
      behind_stop = true;
      break;
    }
  }
  bool has_key = std::any_of(new_lines.begin(), new_lines.end(),
                             [&](const TextLine& line) { return IsLineOfKey(line.text, key); });
  if (!behind_stop || !has_key) return effect;
  // The line where the listing stops, by its place in the file as it is: the
  // first such line that stays.
  std::vector<TextLine> old_lines = SplitLines(before);
  for (size_t index = 0; index < old_lines.size(); ++index) {
    if (!StopsListing(old_lines[index].text) || std::binary_search(lost.begin(), lost.end(), index)) continue;
    effect.listing_stop = NumberedLine{static_cast<long>(index) + 1, std::string(old_lines[index].text)};
    break;
  }
  return effect;
}

std::string Described(const std::string& key, const WriteEffect& effect) {
  std::string text;
  if (!effect.dropped.empty()) {
    constexpr size_t kNamed = 5;
    text = "The store would rewrite the file and leave out";
    for (size_t i = 0; i < effect.dropped.size() && i < kNamed; ++i)
      text += (i == 0 ? " " : "; ") + Quoted(effect.dropped[i]);
    if (effect.dropped.size() > kNamed)
      text += " and " + std::to_string(effect.dropped.size() - kNamed) + " more";
    text += ".";
  }
  if (effect.listing_stop)
    text += std::string(text.empty() ? "" : " ") + "\"" + key + "\" would stand behind " +
            Quoted(*effect.listing_stop) +
            ", where the listing stops: neither this window nor \"nuvik list\" would show it.";
  return text;
}

}  // namespace explorer
