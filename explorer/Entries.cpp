/*
 * Splits the "key = value" items of a data-storage listing into key and value, finds a drive path
 * inside a text, and turns pasted text into entries. ItemKey and ItemValue cut at the first " = ",
 * SplitItem copies both, and PastedEntries reads each line with the store's own KeyOfLine and
 * ValueOfLine.
 */
#include "explorer/Entries.h"

namespace explorer {

namespace {

constexpr std::string_view kBetween = " = ";

}  // namespace

std::string_view ItemKey(std::string_view item) { return item.substr(0, item.find(kBetween)); }

std::string_view ItemValue(std::string_view item) {
  size_t equals = item.find(kBetween);
  // With no " = " the value is empty, and ItemKey gave the whole item, since substr(0, npos) takes
  // it all.
  return equals == std::string_view::npos ? std::string_view() : item.substr(equals + kBetween.size());
}

Data::Entry SplitItem(const std::string& item) {
  return {std::string(ItemKey(item)), std::string(ItemValue(item))};
}

std::string DrivePathIn(const std::string& text) {
  size_t drive = text.find(":\\");
  // Without a drive letter in front of ":\" there is no path.
  if (drive == std::string::npos || drive == 0) return "";
  // In "Bank = C:\Data\bank" the ":\" stands at 8, so the path starts at 7 with the "C".
  return text.substr(drive - 1);
}

std::vector<Data::Entry> PastedEntries(const std::string& text) {
  std::vector<Data::Entry> entries;
  // After a final LF, start equals the size, so the empty remainder is read once and the loop ends
  // at the npos break.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('=') != std::string::npos) {
      Data::Entry entry{Data::KeyOfLine(line), Data::ValueOfLine(line)};
      // A line whose key or value comes to nothing is dropped.
      if (!entry.key.empty() && !entry.value.empty()) entries.push_back(std::move(entry));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return entries;
}

}  // namespace explorer
