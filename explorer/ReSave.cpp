#include "explorer/ReSave.h"

#include <map>

#include "databank/Data.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace explorer {

bool CaptionNames(const std::string& caption, const std::string& path) {
  if (platform::Upper(caption) == "FILELOC | DSP" && platform::Upper(path) == "C:\\FILELOC") return true;
  size_t bar = caption.find(" | ");
  return bar != std::string::npos && platform::EqualsIgnoringCase(caption.substr(0, bar), path);
}

ListingCheck CheckAgainstListing(const std::string& path, const std::vector<std::string>& items) {
  std::map<std::string, long> listed;  // each item -> how many times the databank has yet to show it
  for (const std::string& item : items) ++listed[item];
  std::string unlisted;
  if (platform::FileExists(path)) {
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    std::string line;
    while (file.ReadLine(line)) {
      if (platform::Trim(line).empty()) continue;
      // The listing's rule: a line with "=" and a key is the item "key = value".
      bool entry = line.find('=') != std::string::npos && !Data::KeyOfLine(line).empty();
      auto found =
          entry ? listed.find(Data::KeyOfLine(line) + " = " + Data::ValueOfLine(line)) : listed.end();
      if (found == listed.end() || found->second == 0) {
        if (unlisted.empty()) unlisted = line;
        continue;
      }
      --found->second;
    }
    file.Close();
  }
  // In the window's order: the first item that the databank lacks.
  for (const std::string& item : items) {
    if (listed[item] > 0) return {ListingCheck::Kind::kChangedSinceListed, item};
  }
  if (!unlisted.empty()) return {ListingCheck::Kind::kUnlistedLine, unlisted};
  return {};
}

ListingCheck ReSaveSorted(const std::string& path, const std::vector<std::string>& items) {
  ListingCheck check;
  Data::ReplaceDatabank(path, [&]() -> std::optional<std::string> {
    check = CheckAgainstListing(path, items);
    if (check.kind != ListingCheck::Kind::kAsListed) return std::nullopt;
    std::string content;
    for (const std::string& item : items) content += item + "\r\n";
    return content;
  });
  return check;
}

}  // namespace explorer
