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

std::string UnlistedLine(const std::string& path, const std::vector<std::string>& items) {
  if (!platform::FileExists(path)) return "";
  std::map<std::string, int> listed;
  for (const std::string& item : items) ++listed[item];
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  std::string line;
  while (file.ReadLine(line)) {
    if (platform::Trim(line).empty()) continue;
    bool entry = line.find('=') != std::string::npos && !Data::KeyOfLine(line).empty();
    auto found = entry ? listed.find(Data::KeyOfLine(line) + " = " + Data::ValueOfLine(line)) : listed.end();
    if (found == listed.end() || found->second == 0) return line;
    --found->second;
  }
  file.Close();
  return "";
}

std::string ReSaveSorted(const std::string& path, const std::vector<std::string>& items) {
  std::string unlisted;
  Data::ReplaceDatabank(path, [&]() -> std::optional<std::string> {
    unlisted = UnlistedLine(path, items);
    if (!unlisted.empty()) return std::nullopt;
    std::string content;
    for (const std::string& item : items) content += item + "\r\n";
    return content;
  });
  return unlisted;
}

}  // namespace explorer
