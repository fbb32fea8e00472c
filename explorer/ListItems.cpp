#include "explorer/ListItems.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "explorer/Entries.h"
#include "platform/CaseOrder.h"
#include "platform/Text.h"

namespace explorer {

namespace {

// Blocks of 1 MiB: small enough that the last one's free room is no
// matter, large enough that a million texts need few of them.
constexpr size_t kBlockBytes = size_t{1} << 20;

bool SameKey(std::string_view a, std::string_view b) {
  return platform::EqualsIgnoringCase(ItemKey(a), ItemKey(b));
}

}  // namespace

void TextArena::Add(std::string_view text) {
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < text.size()) {
    Block block;
    block.capacity = std::max(kBlockBytes, text.size());
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  if (!text.empty()) std::memcpy(block.bytes.get() + block.used, text.data(), text.size());
  starts_.push_back(uint64_t{blocks_.size() - 1} << 32 | block.used);
  block.used += text.size();
}

std::string_view TextArena::At(size_t index) const {
  uint64_t start = starts_[index];
  size_t block = start >> 32;
  size_t offset = start & 0xFFFFFFFF;
  // A text ends where the next one starts in the same block, else where the block's bytes end.
  size_t end = index + 1 < starts_.size() && starts_[index + 1] >> 32 == block
                   ? starts_[index + 1] & 0xFFFFFFFF
                   : blocks_[block].used;
  return {blocks_[block].bytes.get() + offset, end - offset};
}

void ListItems::Append(std::string_view text) { texts_.Add(text); }

void ListItems::Sort() {
  platform::LargeVector<platform::RankedText> ranked =
      platform::RankCaseInsensitive(texts_.Size(), [this](size_t i) { return texts_.At(i); });
  rows_.resize(ranked.size());
  for (size_t row = 0; row < ranked.size(); ++row) rows_[row] = ranked[row].index;
  ranked = {};
  rows_.shrink_to_fit();
  // The texts of one key differ first after "key = ", so in this order
  // they stand together.
  shadowed_.assign(texts_.Size(), false);
  for (size_t first = 0, end; first < rows_.size(); first = end) {
    for (end = first + 1; end < rows_.size() && SameKey(At(first), At(end));) ++end;
    if (end - first > 1) MarkKey(first, end);
  }
  LayOutInRows();
}

void ListItems::LayOutInRows() {
  // Texts that came in another order than their rows' (a shuffled file)
  // would make every pass over the rows, as a find is, read the memory out
  // of order. They are copied into the rows' order once, and each row's
  // text is then its arrival in the new arena. Texts that came in order
  // (a file kept sorted) stay where they are.
  if (std::is_sorted(rows_.begin(), rows_.end())) return;
  TextArena in_rows;
  std::vector<bool> shadowed(rows_.size());
  for (size_t row = 0; row < rows_.size(); ++row) {
    in_rows.Add(texts_.At(rows_[row]));
    shadowed[row] = shadowed_[rows_[row]];
    rows_[row] = static_cast<uint32_t>(row);
  }
  texts_ = std::move(in_rows);
  shadowed_ = std::move(shadowed);
}

void ListItems::KeepOrder() {
  rows_.resize(texts_.Size());
  for (size_t row = 0; row < rows_.size(); ++row) rows_[row] = static_cast<uint32_t>(row);
  shadowed_.assign(texts_.Size(), false);
}

void ListItems::AddLast(std::string_view text) {
  texts_.Add(text);
  rows_.push_back(static_cast<uint32_t>(texts_.Size() - 1));
  shadowed_.push_back(false);
}

void ListItems::MarkKey(size_t first_row, size_t end_row) {
  uint32_t counts = rows_[first_row];
  for (size_t row = first_row; row < end_row; ++row) counts = std::min(counts, rows_[row]);
  for (size_t row = first_row; row < end_row; ++row) shadowed_[rows_[row]] = rows_[row] != counts;
}

long ListItems::Insert(std::string_view text) {
  long row = RowFor(text);
  texts_.Add(text);
  rows_.insert(rows_.begin() + row, static_cast<uint32_t>(texts_.Size() - 1));
  shadowed_.resize(texts_.Size());
  size_t first = static_cast<size_t>(row), end = first + 1;
  while (first > 0 && SameKey(At(static_cast<long>(first - 1)), text)) --first;
  while (end < rows_.size() && SameKey(At(static_cast<long>(end)), text)) ++end;
  // The text came last: it counts only when its key had no row yet.
  shadowed_[texts_.Size() - 1] = end - first > 1;
  return row;
}

long ListItems::FirstRowOf(std::string_view text) const {
  auto it = std::partition_point(rows_.begin(), rows_.end(), [&](uint32_t arrival) {
    return platform::CaseInsensitiveLess(texts_.At(arrival), text);
  });
  return static_cast<long>(it - rows_.begin());
}

long ListItems::RowFor(std::string_view text) const {
  auto it = std::partition_point(rows_.begin(), rows_.end(), [&](uint32_t arrival) {
    return !platform::CaseInsensitiveLess(text, texts_.At(arrival));
  });
  return static_cast<long>(it - rows_.begin());
}

}  // namespace explorer
