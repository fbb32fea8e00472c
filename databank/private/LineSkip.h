#pragma once

// The part of the key scan that passes over lines which cannot hold the key,
// written once for any width of vector. It is compiled with SSE2, which
// every x86-64 processor has, and in KeyScanAvx2.cpp and KeyScanAvx512.cpp
// with wider vectors, which the scan takes where the processor has them. Everything here has internal
// linkage and uses no library function, so that no code built for AVX2 can
// be linked in where SSE2 code is expected.

#include <cstddef>
#include <cstdint>

namespace Data {

// What a line of the key looks like at four places: it begins with a blank
// or with the key's first letter in either case ("=" for the empty key);
// when it begins with the letter, the key's last two letters stand before
// the key's length and a blank or "=" right after it. (Keys of a databank
// often share their first letters and differ in their last ones, as
// "Key000123" does.)
struct KeyShape {
  char upper, lower;                // the first letter
  char before_upper, before_lower;  // the letter before the last (keys of two letters or more)
  char last_upper, last_lower;      // the last letter
  size_t length;
};

// SkipLinesWith built for AVX2 and for AVX-512 (BW): only where the
// processor has it.
const char* SkipLinesAvx2(const char* line, const char* end, const KeyShape& shape);
const char* SkipLinesAvx512(const char* line, const char* end, const KeyShape& shape);

namespace {

// Whether the line that begins at `line` may hold the key of `shape`
// (`end`: where the bytes end; a line too near it may).
inline bool Admit(const KeyShape& shape, const char* line, const char* end) {
  char c = *line;
  if (c == ' ') return true;
  if (c != shape.upper && c != shape.lower) return false;
  if (shape.length == 0 || end - line <= static_cast<ptrdiff_t>(shape.length)) return true;
  char last = line[shape.length - 1], after = line[shape.length];
  if (shape.length > 1 && line[shape.length - 2] != shape.before_upper &&
      line[shape.length - 2] != shape.before_lower)
    return false;
  return (last == shape.last_upper || last == shape.last_lower) && (after == ' ' || after == '=');
}

// From the line that begins at `line`, the first line that `shape` admits,
// or, near the end of the block, a line from which the caller goes on line
// by line; never beyond a line that `shape` admits. `Bytes::kWidth` bytes a
// step, as bit masks of a bit a byte: where lines begin (after a CR LF or a
// lone CR, the ends carried over from step to step), where a first letter
// or a blank stands, and, read at the key's length further on, where the
// key's last two letters and a blank or "=" after them would stand. Most lines are
// passed over so without looking at them one by one, even where every line
// begins with the key's first letter.
//
// `Bytes` gives a vector type `V` of kWidth bytes (at most 64), Load, All
// (a byte everywhere), and as masks of a bit a byte (the first byte lowest)
// Is (the bytes equal to one) and Either (equal to one of two).
template <typename Bytes>
const char* SkipLinesWith(const char* line, const char* end, const KeyShape& shape) {
  using V = typename Bytes::V;
  if (Admit(shape, line, end)) return line;
  constexpr unsigned kWidth = Bytes::kWidth;
  constexpr uint64_t kAll = kWidth == 64 ? ~uint64_t{0} : (uint64_t{1} << kWidth) - 1;
  const V cr = Bytes::All('\r'), lf = Bytes::All('\n'), blank = Bytes::All(' '), equals = Bytes::All('=');
  const V upper = Bytes::All(shape.upper), lower = Bytes::All(shape.lower);
  const V last_upper = Bytes::All(shape.last_upper), last_lower = Bytes::All(shape.last_lower);
  const V before_upper = Bytes::All(shape.before_upper), before_lower = Bytes::All(shape.before_lower);
  const auto length = static_cast<ptrdiff_t>(shape.length);
  const char* resume = line;
  // The line ends at the end of the step before: bit 0 of each is its last
  // byte, bit 1 of `crs_before` the byte before that.
  uint64_t crs_before = 0, lfs_before = 0;
  // Each step reads the key's length beyond its bytes.
  for (const char* p = line; end - p >= static_cast<ptrdiff_t>(kWidth) + 1 + length; p += kWidth) {
    V bytes = Bytes::Load(p);
    uint64_t crs = Bytes::Is(bytes, cr), lfs = Bytes::Is(bytes, lf);
    uint64_t cr_1 = (crs << 1) | (crs_before >> 1), cr_2 = (crs << 2) | crs_before,
             lf_1 = (lfs << 1) | lfs_before;
    uint64_t starts = ((cr_1 & ~lfs) | (cr_2 & lf_1)) & kAll;
    crs_before = crs >> (kWidth - 2);
    lfs_before = lfs >> (kWidth - 1);
    if (starts == 0) continue;
    uint64_t letter = Bytes::Either(bytes, upper, lower);
    if (length > 0)
      letter &= Bytes::Either(Bytes::Load(p + length - 1), last_upper, last_lower) &
                Bytes::Either(Bytes::Load(p + length), blank, equals);
    if (length > 1) letter &= Bytes::Either(Bytes::Load(p + length - 2), before_upper, before_lower);
    uint64_t hits = starts & (letter | Bytes::Is(bytes, blank));
    if (hits != 0) return p + __builtin_ctzll(hits);
    resume = p + 63 - __builtin_clzll(starts);
  }
  return resume;
}

}  // namespace
}  // namespace Data
