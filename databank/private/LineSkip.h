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

// Whether a line begins at `at`: after a CR LF, or after a CR alone. The two
// bytes before `at` are read.
inline bool BeginsLine(const char* at) {
  return (at[-1] == '\r' && at[0] != '\n') || (at[-1] == '\n' && at[-2] == '\r');
}

// The test for a letter of the key in either case, one comparison a step: a
// byte ORed with the bits in which the two cases differ equals the two
// cases ORed. Letters differ in 0x20 alone, so the test is exact for them;
// were other bits to differ, it would take a few bytes more, never fewer.
template <typename Bytes>
struct LetterTest {
  typename Bytes::V fold, target;
  LetterTest(char upper, char lower)
      : fold(Bytes::All(static_cast<char>(upper ^ lower))),
        target(Bytes::All(static_cast<char>(upper | lower))) {}
  typename Bytes::Set Of(typename Bytes::V bytes) const {
    return Bytes::Is(Bytes::Ored(bytes, fold), target);
  }
};

// From the line that begins at `line`, a line at or before the first line
// that `shape` admits: that line itself, or a line that only looks like it
// at the four places (the caller asks Admit of each line it is given), or,
// near the end of the block, a line from which the caller goes on line by
// line. `Bytes::kWidth` bytes a step, the places of each step tested all
// at once as sets of bytes: after a CR or LF, where the key's first letter
// stands, with its last two letters and a blank or "=" after them at the
// key's length further on, or where a blank stands. Most steps find nothing
// and are passed over so; a byte found is taken when a line begins there
// (not after a LF alone, nor at the LF of a CR LF). Most lines are passed
// over without being looked at one by one, even where every line begins
// with the key's first letter.
//
// `Bytes` gives a vector type `V` of kWidth bytes (at most 64) with Load,
// All (a byte everywhere) and Ored (two vectors ORed); and a set of its
// bytes, `Set`, with Is (the bytes equal to the other vector's), Both,
// Either, None (whether it is empty) and Bits (a bit a byte, the first
// byte lowest).
template <typename Bytes>
const char* SkipLinesWith(const char* line, const char* end, const KeyShape& shape) {
  using V = typename Bytes::V;
  using Set = typename Bytes::Set;
  constexpr ptrdiff_t kWidth = Bytes::kWidth;
  if (Admit(shape, line, end) || end - line < 2) return line;
  // The steps begin two bytes on, where BeginsLine may look back; a line
  // one byte on follows a CR alone.
  if (line[0] == '\r' && line[1] != '\n') return line + 1;
  const V cr = Bytes::All('\r'), lf = Bytes::All('\n'), blank = Bytes::All(' '), equals = Bytes::All('=');
  const LetterTest<Bytes> first(shape.upper, shape.lower), before(shape.before_upper, shape.before_lower),
      last(shape.last_upper, shape.last_lower);
  const auto length = static_cast<ptrdiff_t>(shape.length);
  const char* p = line + 2;
  // Each step reads the key's length beyond its bytes.
  for (; end - p >= kWidth + 1 + length; p += kWidth) {
    V bytes = Bytes::Load(p), previous = Bytes::Load(p - 1);
    Set found = first.Of(bytes);
    if (length > 1) found = Bytes::Both(found, before.Of(Bytes::Load(p + length - 2)));
    if (length > 0) {
      V after = Bytes::Load(p + length);
      found = Bytes::Both(Bytes::Both(found, last.Of(Bytes::Load(p + length - 1))),
                          Bytes::Either(Bytes::Is(after, blank), Bytes::Is(after, equals)));
    }
    // Only a byte after a CR or LF may begin a line: a value with the key's
    // letters in it costs nothing.
    found = Bytes::Both(Bytes::Either(found, Bytes::Is(bytes, blank)),
                        Bytes::Either(Bytes::Is(previous, cr), Bytes::Is(previous, lf)));
    if (Bytes::None(found)) continue;
    for (uint64_t bits = Bytes::Bits(found); bits != 0; bits &= bits - 1) {
      const char* at = p + __builtin_ctzll(bits);
      if (BeginsLine(at)) return at;
    }
  }
  // No line that begins from line + 2 up to p may hold the key. The caller
  // goes on line by line from the line after the last CR before p (one byte
  // past p when p holds the LF of that CR), or from `line` when there is
  // none. A CR in the block's last byte is not taken: its LF may begin the
  // next block.
  const char* cr_before = nullptr;
  const char* q = p < end ? p : end - 1;
  while (cr_before == nullptr && q - line >= kWidth) {
    q -= kWidth;
    if (uint64_t crs = Bytes::Bits(Bytes::Is(Bytes::Load(q), cr)); crs != 0)
      cr_before = q + 63 - __builtin_clzll(crs);
  }
  while (cr_before == nullptr && q > line)
    if (*--q == '\r') cr_before = q;
  if (cr_before == nullptr) return line;
  return cr_before[1] == '\n' ? cr_before + 2 : cr_before + 1;
}

}  // namespace
}  // namespace Data
