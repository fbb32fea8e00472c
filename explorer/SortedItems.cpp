/*
 * Keeps texts in an order-statistics red-black tree, so a text's row and the text at a row are
 * both found by rank in logarithmic time. Each text is stored with a running arrival number, so
 * equal texts stay distinct and sort by arrival.
 */
#include "explorer/SortedItems.h"

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <utility>

#include "platform/Text.h"

namespace explorer {

namespace {

// A text with the number of its arrival, which orders equal texts.
using Key = std::pair<std::string, uint64_t>;

// Texts equal apart from letter case fall through both tests and are ordered by arrival number.
struct Order {
  bool operator()(const Key& a, const Key& b) const {
    if (platform::CaseInsensitiveLess(a.first, b.first)) return true;
    if (platform::CaseInsensitiveLess(b.first, a.first)) return false;
    return a.second < b.second;
  }
};

}  // namespace

struct SortedItems::Tree {
  __gnu_pbds::tree<Key, __gnu_pbds::null_type, Order, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      keys;
  uint64_t added = 0;
};

SortedItems::SortedItems() : tree_(std::make_unique<Tree>()) {}
SortedItems::~SortedItems() = default;
SortedItems::SortedItems(SortedItems&&) noexcept = default;
SortedItems& SortedItems::operator=(SortedItems&&) noexcept = default;

long SortedItems::FirstRowOf(const std::string& text) const {
  // Arrival 0 is never greater than any stored copy of `text`, so only texts sorting strictly
  // before it are counted.
  return static_cast<long>(tree_->keys.order_of_key(Key{text, 0}));
}

long SortedItems::RowFor(const std::string& text) const {
  // `added` exceeds every arrival number in use, so all equal texts rank before it: after adding
  // "b" and "B" (rows 0 and 1), RowFor("b") is 2.
  return static_cast<long>(tree_->keys.order_of_key(Key{text, tree_->added}));
}

long SortedItems::Add(const std::string& text) {
  Key key{text, tree_->added++};
  tree_->keys.insert(key);
  return static_cast<long>(tree_->keys.order_of_key(key));
}

// `row` must lie in 0 to Size() - 1.
const std::string& SortedItems::At(long row) const {
  return tree_->keys.find_by_order(static_cast<size_t>(row))->first;
}

long SortedItems::Size() const { return static_cast<long>(tree_->keys.size()); }

}  // namespace explorer
