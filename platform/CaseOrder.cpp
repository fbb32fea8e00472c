#include "platform/CaseOrder.h"

#include <array>
#include <cstring>
#include <utility>

namespace platform {

uint64_t FoldedPrefix(std::string_view text) {
  unsigned char bytes[8] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min<size_t>(8, text.size()));
  uint64_t prefix = 0;
  for (unsigned char byte : bytes)
    prefix = prefix << 8 | static_cast<unsigned char>(LowerChar(static_cast<char>(byte)));
  return prefix;
}

// One pass a byte, least significant first, passing over the bytes that all
// texts share (the common beginning of a databank's keys).
void SortByPrefix(LargeVector<RankedText>& ranked) {
  std::vector<std::array<size_t, 256>> counts(8);
  for (auto& count : counts) count.fill(0);
  for (const RankedText& one : ranked)
    for (int byte = 0; byte < 8; ++byte) ++counts[byte][(one.prefix >> (8 * byte)) & 0xFF];
  LargeVector<RankedText> other;
  for (int byte = 0; byte < 8; ++byte) {
    std::array<size_t, 256>& count = counts[byte];
    if (std::count(count.begin(), count.end(), 0) == 255) continue;  // one value: no change
    if (other.empty()) other.resize(ranked.size());
    size_t start = 0;
    for (size_t& bucket : count) start += std::exchange(bucket, start);
    for (const RankedText& one : ranked) other[count[(one.prefix >> (8 * byte)) & 0xFF]++] = one;
    ranked.swap(other);
  }
}

}  // namespace platform
