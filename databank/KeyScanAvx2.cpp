// Built with AVX2 (see CMakeLists.txt); called only where the processor has
// it. Nothing else may go into this file: see private/LineSkip.h.

#include <immintrin.h>

#include "databank/private/LineSkip.h"

namespace Data {

namespace {

struct Avx2Bytes {
  using V = __m256i;
  static constexpr size_t kWidth = 32;
  static V Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static V All(char c) { return _mm256_set1_epi8(c); }
  static uint64_t Is(V bytes, V a) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, a)));
  }
  static uint64_t Either(V bytes, V a, V b) {
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, a), _mm256_cmpeq_epi8(bytes, b))));
  }
};

}  // namespace

const char* SkipLinesAvx2(const char* line, const char* end, const KeyShape& shape) {
  return SkipLinesWith<Avx2Bytes>(line, end, shape);
}

}  // namespace Data
