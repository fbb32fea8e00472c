#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace explorer {

// Texts kept one after another in blocks of bytes, with the place of each:
// a million listed entries cost their bytes and eight more each, not a
// string apiece. Texts are only ever added; a text stays where it is.
class TextArena {
 public:
  void Add(std::string_view text);
  std::string_view At(size_t index) const;
  size_t Size() const { return starts_.size(); }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t used = 0;
    size_t capacity = 0;
  };
  std::vector<Block> blocks_;
  std::vector<uint64_t> starts_;  // block << 32 | offset in the block
};

// The items of a browser window's list, in rows: for a sorted list in the
// case-insensitive order (platform::CaseInsensitiveLess; equal texts keep
// the order in which they came), each "key = value" as the listing formed
// it; for a plain list in the order they came. A listing appends every text
// and orders them once at the end; a text added later goes straight to its
// row.
//
// In a sorted list, a key (before the first " = ", letter case aside, as
// the store matches keys) that came more than once counts only at its first
// arrival: the store reads the first line of a key. The later ones are
// `shadowed`.
class ListItems {
 public:
  // Appends `text` without a row; Sort() or KeepOrder() gives it one.
  void Append(std::string_view text);
  // Sorts what was appended and marks the shadowed texts. O(n log n).
  void Sort();
  // The rows in the order of arrival; none shadowed.
  void KeepOrder();
  // Adds `text` at its sorted row (after equal texts) and returns the row.
  long Insert(std::string_view text);
  // Adds `text` as the last row.
  void AddLast(std::string_view text);

  // The first row that holds `text` or would hold it (before equal texts); sorted lists.
  long FirstRowOf(std::string_view text) const;
  // The row that Insert(text) will give `text` (after equal texts).
  long RowFor(std::string_view text) const;
  std::string_view At(long row) const { return texts_.At(rows_[static_cast<size_t>(row)]); }
  bool Shadowed(long row) const { return shadowed_[rows_[static_cast<size_t>(row)]]; }
  // The rows; texts appended since the last Sort() or KeepOrder() are not among them.
  long Size() const { return static_cast<long>(rows_.size()); }
  // Every text, in a row or appended.
  long Count() const { return static_cast<long>(texts_.Size()); }

 private:
  // Marks the shadowed texts among the rows of one key, which stand together.
  void MarkKey(size_t first_row, size_t end_row);
  // Copies the texts into the order of their rows.
  void LayOutInRows();

  TextArena texts_;             // in the order of arrival; after Sort(), in the rows' order
  std::vector<uint32_t> rows_;  // row -> arrival
  std::vector<bool> shadowed_;  // by arrival
};

}  // namespace explorer
