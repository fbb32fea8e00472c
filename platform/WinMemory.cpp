#include <windows.h>

#include <cstdint>
#include <new>

#include "platform/Memory.h"

// Large buffers on Windows: whole regions of the system's own (VirtualAlloc).
// Large pages there need a privilege that users lack, so none are asked for.
namespace platform {

namespace {

constexpr size_t kLargePage = 2 << 20;
constexpr size_t kPage = 4096;

}  // namespace

void* AllocateLarge(size_t size) {
  if (size < kLargePage) return ::operator new(size);
  void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLarge(void* data, size_t size) {
  if (data == nullptr) return;
  if (size < kLargePage) return ::operator delete(data);
  ::VirtualFree(data, 0, MEM_RELEASE);
}

LargeBytes AllocateLargeBytes(size_t size) {
  return LargeBytes(static_cast<char*>(AllocateLarge(size)), FreeLargeBytes{size});
}

// Advice that this host does not take.
void PreferLargePages(void*, size_t) {}

char* LastingMappedBlock(size_t size) {
  auto* block = static_cast<char*>(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (block == nullptr) return new char[size];
  // Mapped now, page by page, rather than at the first fill.
  for (size_t at = 0; at < size; at += kPage) block[at] = 0;
  return block;
}

}  // namespace platform
