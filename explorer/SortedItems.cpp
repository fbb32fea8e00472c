#include "explorer/SortedItems.h"

namespace explorer {

long SortedItems::Add(const std::string& text) {
  Key key{text, added_++};
  tree_.insert(key);
  return static_cast<long>(tree_.order_of_key(key));
}

const std::string& SortedItems::At(long row) const {
  return tree_.find_by_order(static_cast<size_t>(row))->first;
}

}  // namespace explorer
