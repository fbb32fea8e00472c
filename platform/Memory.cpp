#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

constexpr uintptr_t kLargePage = 2 << 20;

size_t WholeLargePages(size_t size) { return (size + kLargePage - 1) & ~(kLargePage - 1); }

// `size` bytes rounded up to whole large pages, beginning on a large page,
// to be backed by large pages where the host gives them; null where the host
// refuses, or where no span of whole large pages can hold `size` (it would
// round to 0).
char* MapOnLargePages(size_t size) {
  if (size > SIZE_MAX - 2 * kLargePage) return nullptr;
  size_t span = WholeLargePages(size);
  void* reserved =
      mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  // What lies before and after the span goes back to the host.
  auto first = reinterpret_cast<uintptr_t>(reserved);
  uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  if (begin > first) munmap(reserved, begin - first);
  munmap(reinterpret_cast<void*>(begin + span), first + kLargePage - begin);
  auto* block = reinterpret_cast<char*>(begin);
  madvise(block, span, MADV_HUGEPAGE);
  return block;
}

}  // namespace

void* AllocateLarge(size_t size) {
  if (size < kLargePage) return ::operator new(size);
  char* block = MapOnLargePages(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLarge(void* data, size_t size) {
  if (data == nullptr) return;
  if (size < kLargePage) return ::operator delete(data);
  munmap(data, WholeLargePages(size));
}

LargeBytes AllocateLargeBytes(size_t size) {
  return LargeBytes(static_cast<char*>(AllocateLarge(size)), FreeLargeBytes{size});
}

void PreferLargePages(void* data, size_t size) {
  auto begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

char* LastingMappedBlock(size_t size) {
  char* block = MapOnLargePages(size);
  if (block == nullptr) return new char[size];
  madvise(block, size, MADV_POPULATE_WRITE);  // a kernel before 5.14 maps the pages as touched
  return block;
}

}  // namespace platform
