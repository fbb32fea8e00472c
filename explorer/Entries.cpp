#include "explorer/Entries.h"

namespace explorer {

namespace {

constexpr std::string_view kBetween = " = ";

}  // namespace

std::string_view ItemKey(std::string_view item) { return item.substr(0, item.find(kBetween)); }

std::string_view ItemValue(std::string_view item) {
  size_t equals = item.find(kBetween);
  return equals == std::string_view::npos ? std::string_view() : item.substr(equals + kBetween.size());
}

Data::Entry SplitItem(const std::string& item) {
  return {std::string(ItemKey(item)), std::string(ItemValue(item))};
}

}  // namespace explorer
