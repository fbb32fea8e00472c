#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Memory.h"
#include "platform/Text.h"

// Sorting many texts in the case-insensitive order of sorted lists
// (CaseInsensitiveLess) without comparing them byte by byte: each text is
// keyed by its first eight bytes, folded, as one number; the numbers are
// sorted by their bytes, and only texts whose numbers are equal are
// compared in full. A million keys of one databank mostly differ within
// their first eight bytes, so a listing's sort costs a few passes over
// sixteen bytes a text instead of twenty comparisons of its text.
namespace platform {

// The first eight bytes of `text` with ASCII letters folded to lower case,
// as one number whose order is theirs (a shorter text is padded with zeros,
// which order first, as a shorter text does). Two texts with different
// numbers are ordered by them.
uint64_t FoldedPrefix(std::string_view text);

struct RankedText {
  uint64_t prefix;  // FoldedPrefix of the text
  uint32_t index;   // the text's place among those given
};

// Sorts by `prefix`, keeping the order of equal prefixes.
void SortByPrefix(std::vector<RankedText>& ranked);

// The texts 0 .. count - 1 (`text_at(i)` gives text i) in the
// case-insensitive order, texts that it finds equal in the order of their
// indexes; fewer than 2^32 texts.
template <typename TextAt>
std::vector<RankedText> RankCaseInsensitive(size_t count, TextAt text_at) {
  std::vector<RankedText> ranked;
  ReserveOnLargePages(ranked, count);
  for (size_t i = 0; i < count; ++i) ranked.push_back({FoldedPrefix(text_at(i)), static_cast<uint32_t>(i)});
  SortByPrefix(ranked);
  auto by_text = [&](const RankedText& a, const RankedText& b) {
    std::string_view ta = text_at(a.index), tb = text_at(b.index);
    if (CaseInsensitiveLess(ta, tb)) return true;
    if (CaseInsensitiveLess(tb, ta)) return false;
    return a.index < b.index;
  };
  for (auto first = ranked.begin(), end = first; first != ranked.end(); first = end) {
    end = std::find_if(first + 1, ranked.end(),
                       [&](const RankedText& one) { return one.prefix != first->prefix; });
    if (end - first > 1) std::sort(first, end, by_text);
  }
  return ranked;
}

}  // namespace platform
