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
void SortByPrefix(LargeVector<RankedText>& ranked);

// The texts 0 .. count - 1 (`text_at(i)` gives text i) in the
// case-insensitive order, texts that it finds equal in the order of their
// indexes; fewer than 2^32 texts.
template <typename TextAt>
LargeVector<RankedText> RankCaseInsensitive(size_t count, TextAt text_at) {
  // Texts of one prefix are later sorted by their next eight bytes, folded
  // the same way, and compared in full only where those are equal too. Both
  // numbers are taken here, in one pass over the texts in their own order:
  // texts that arrived shuffled stand far apart in memory, and reading them
  // again in sorted order would miss the cache at every one.
  LargeVector<RankedText> ranked;
  LargeVector<uint64_t> next;
  ranked.reserve(count);
  next.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string_view text = text_at(i);
    ranked.push_back({FoldedPrefix(text), static_cast<uint32_t>(i)});
    next.push_back(FoldedPrefix(text.size() > 8 ? text.substr(8) : std::string_view()));
  }
  SortByPrefix(ranked);
  auto by_text = [&](const RankedText& a, const RankedText& b) {
    std::string_view ta = text_at(a.index), tb = text_at(b.index);
    if (CaseInsensitiveLess(ta, tb)) return true;
    if (CaseInsensitiveLess(tb, ta)) return false;
    return a.index < b.index;
  };
  struct Group {
    size_t first, end;
    uint64_t shared;
  };
  LargeVector<Group> groups;
  groups.reserve(ranked.size() / 2);  // a group holds two texts or more
  for (size_t first = 0, end; first < ranked.size(); first = end) {
    for (end = first + 1; end < ranked.size() && ranked[end].prefix == ranked[first].prefix;) ++end;
    if (end - first > 1) groups.push_back({first, end, ranked[first].prefix});
  }
  // Texts that arrived shuffled have their next numbers all over memory:
  // each is asked for a while ahead.
  constexpr size_t kAhead = 16;
  for (const Group& group : groups)
    for (size_t i = group.first; i < group.end; ++i) {
      if (i + kAhead < ranked.size()) __builtin_prefetch(&next[ranked[i + kAhead].index]);
      ranked[i].prefix = next[ranked[i].index];
    }
  next = {};
  auto by_next = [&](const RankedText& a, const RankedText& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : by_text(a, b);
  };
  for (const Group& group : groups) {
    std::sort(ranked.begin() + static_cast<ptrdiff_t>(group.first),
              ranked.begin() + static_cast<ptrdiff_t>(group.end), by_next);
    for (size_t i = group.first; i < group.end; ++i) ranked[i].prefix = group.shared;
  }
  return ranked;
}

}  // namespace platform
