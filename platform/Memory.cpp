#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {
constexpr uintptr_t kLargePage = 2 << 20;
}  // namespace

void PreferLargePages(void* data, size_t size) {
  auto begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

char* LastingMappedBlock(size_t size) {
  // Room for a span of whole large pages that begins on a large page; what
  // lies before and after the span goes back to the host.
  size_t span = (size + kLargePage - 1) & ~(kLargePage - 1);
  void* reserved =
      mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return new char[size];
  auto first = reinterpret_cast<uintptr_t>(reserved);
  uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  if (begin > first) munmap(reserved, begin - first);
  munmap(reinterpret_cast<void*>(begin + span), first + kLargePage - begin);
  auto* block = reinterpret_cast<char*>(begin);
  madvise(block, span, MADV_HUGEPAGE);
  madvise(block, size, MADV_POPULATE_WRITE);  // a kernel before 5.14 maps the pages as touched
  return block;
}

}  // namespace platform
