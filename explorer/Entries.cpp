#include "explorer/Entries.h"

namespace explorer {

Data::Entry SplitItem(const std::string& item) {
  size_t equals = item.find(" = ");
  if (equals == std::string::npos) return {item, ""};
  return {item.substr(0, equals), item.substr(equals + 3)};
}

}  // namespace explorer
