#include "explorer/Entries.h"

namespace explorer {

Data::Entry SplitItem(const std::string& item) {
  size_t equals = item.find(" = ");
  if (equals == std::string::npos) return {item, ""};
  return {item.substr(0, equals), item.substr(equals + 3)};
}

std::string DrivePathIn(const std::string& text) {
  size_t drive = text.find(":\\");
  // Without a drive letter in front of ":\" there is no path.
  if (drive == std::string::npos || drive == 0) return "";
  return text.substr(drive - 1);
}

}  // namespace explorer
