// Built with AVX-512 BW (see CMakeLists.txt); called only where the
// processor has it. Nothing else may go into this file: see
// private/LineSkip.h.

#include <immintrin.h>

#include "databank/private/LineSkip.h"

namespace Data {

namespace {

// The sets stay in mask registers (the _mask64 operations): moving each
// one to a general register, as plain integers make the compiler do, slowed
// the step.
struct Avx512Bytes {
  using V = __m512i;
  using Set = __mmask64;
  static constexpr size_t kWidth = 64;
  static V Load(const char* at) { return _mm512_loadu_si512(at); }
  static V All(char c) { return _mm512_set1_epi8(c); }
  static V Ored(V a, V b) { return _mm512_or_si512(a, b); }
  static Set Is(V bytes, V a) { return _mm512_cmpeq_epi8_mask(bytes, a); }
  static Set Both(Set a, Set b) { return _kand_mask64(a, b); }
  static Set Either(Set a, Set b) { return _kor_mask64(a, b); }
  static bool None(Set set) { return _kortestz_mask64_u8(set, set) != 0; }
  static uint64_t Bits(Set set) { return _cvtmask64_u64(set); }
};

}  // namespace

const char* SkipLinesAvx512(const char* line, const char* end, const KeyShape& shape) {
  return SkipLinesWith<Avx512Bytes>(line, end, shape);
}

}  // namespace Data
