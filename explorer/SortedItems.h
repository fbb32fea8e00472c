#pragma once

#include <memory>
#include <string>

namespace explorer {

// Texts kept in the case-insensitive order of sorted lists, with the row of
// each: adding costs O(log n) comparisons, and so does reading row i, however
// many texts there are. Equal texts keep the order in which they came.
class SortedItems {
 public:
  SortedItems();
  ~SortedItems();
  SortedItems(SortedItems&&) noexcept;
  SortedItems& operator=(SortedItems&&) noexcept;

  // The first row that holds `text` or would hold it (before equal texts).
  long FirstRowOf(const std::string& text) const;
  // The row that Add(text) will give `text` (after equal texts).
  long RowFor(const std::string& text) const;
  // Adds `text` and returns the row it now stands in.
  long Add(const std::string& text);
  const std::string& At(long row) const;
  long Size() const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
};

}  // namespace explorer
