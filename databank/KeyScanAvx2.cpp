// Built with AVX2 (see CMakeLists.txt); called only where the processor has
// it. Nothing else may go into this file: see private/LineSkip.h.

#include <immintrin.h>

#include "databank/private/LineSkip.h"

namespace Data {

namespace {

struct Avx2Bytes {
  using V = __m256i;
  using Set = __m256i;
  static constexpr size_t kWidth = 32;
  static V Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static V All(char c) { return _mm256_set1_epi8(c); }
  static V Ored(V a, V b) { return _mm256_or_si256(a, b); }
  static Set Is(V bytes, V a) { return _mm256_cmpeq_epi8(bytes, a); }
  static Set Both(Set a, Set b) { return _mm256_and_si256(a, b); }
  static Set Either(Set a, Set b) { return _mm256_or_si256(a, b); }
  static bool None(Set set) { return _mm256_movemask_epi8(set) == 0; }
  static uint64_t Bits(Set set) { return static_cast<uint32_t>(_mm256_movemask_epi8(set)); }
};

}  // namespace

const char* SkipLinesAvx2(const char* line, const char* end, const KeyShape& shape) {
  return SkipLinesWith<Avx2Bytes>(line, end, shape);
}

}  // namespace Data
