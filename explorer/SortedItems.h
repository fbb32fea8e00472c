#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <string>
#include <utility>

#include "platform/Text.h"

namespace explorer {

// Texts kept in the case-insensitive order of sorted lists, with the row of
// each: adding costs O(log n) comparisons, and so does reading row i, however
// many texts there are. Equal texts keep the order in which they came.
class SortedItems {
 public:
  // Adds `text` and returns the row it now stands in.
  long Add(const std::string& text);
  const std::string& At(long row) const;
  long Size() const { return static_cast<long>(tree_.size()); }

 private:
  using Key = std::pair<std::string, uint64_t>;
  struct Order {
    bool operator()(const Key& a, const Key& b) const {
      if (platform::CaseInsensitiveLess(a.first, b.first)) return true;
      if (platform::CaseInsensitiveLess(b.first, a.first)) return false;
      return a.second < b.second;
    }
  };
  __gnu_pbds::tree<Key, __gnu_pbds::null_type, Order, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      tree_;
  uint64_t added_ = 0;
};

}  // namespace explorer
