// Built with AVX-512 BW (see CMakeLists.txt); called only where the
// processor has it. Nothing else may go into this file: see
// private/LineSkip.h.

#include <immintrin.h>

#include "databank/private/LineSkip.h"

namespace Data {

namespace {

struct Avx512Bytes {
  using V = __m512i;
  static constexpr size_t kWidth = 64;
  static V Load(const char* at) { return _mm512_loadu_si512(at); }
  static V All(char c) { return _mm512_set1_epi8(c); }
  static uint64_t Is(V bytes, V a) { return _mm512_cmpeq_epi8_mask(bytes, a); }
  static uint64_t Either(V bytes, V a, V b) {
    return _mm512_cmpeq_epi8_mask(bytes, a) | _mm512_cmpeq_epi8_mask(bytes, b);
  }
};

}  // namespace

const char* SkipLinesAvx512(const char* line, const char* end, const KeyShape& shape) {
  return SkipLinesWith<Avx512Bytes>(line, end, shape);
}

}  // namespace Data
