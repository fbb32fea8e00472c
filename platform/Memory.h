#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Memory of `size` bytes for a buffer that may grow to tens of megabytes.
// From a large page (2 MiB) up it begins on a large page and spans whole
// ones, which the host is asked to back by large pages: such a buffer,
// filled once, then costs a few page faults instead of thousands, which on
// a virtual machine is most of the time of filling it. (A block of the
// general allocator begins anywhere, so the parts of it before its first
// and after its last whole large page were still mapped 4 KiB at a time.)
// Smaller sizes come from the general allocator. Throws std::bad_alloc;
// FreeLarge takes it back, given the same size.
void* AllocateLarge(size_t size);
void FreeLarge(void* data, size_t size);

// Containers of such buffers.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
  void deallocate(T* data, size_t count) { FreeLarge(data, count * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};
template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeText = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

// Bytes that are not cleared when they are made (what fills them is read
// into them), held as AllocateLarge gave them.
struct FreeLargeBytes {
  size_t size = 0;
  void operator()(char* data) const { FreeLarge(data, size); }
};
using LargeBytes = std::unique_ptr<char[], FreeLargeBytes>;
LargeBytes AllocateLargeBytes(size_t size);

// Asks the host to back the whole large pages within [data, data + size) by
// large pages, before the memory is first touched: for a buffer whose type
// takes its memory from the general allocator. Advice only: nothing changes
// where the host does not take it, and buffers under a large page are left
// alone.
void PreferLargePages(void* data, size_t size);

// A block of `size` bytes for the rest of the program, its pages mapped by
// the host before the call returns, on whole large pages where the host
// gives large pages: for a buffer that is filled again and again from its
// first use on. On a virtual machine a page fault costs several microseconds, so
// mapping a 256 KiB block page by page as it is first filled costs more
// than a tenth of reading a 47 MB file through it, and the processor's
// misses on its 64 small pages cost the reading more. On large pages the
// block takes its size rounded up to 2 MiB. Where the host refuses,
// the pages are mapped as they are first touched.
char* LastingMappedBlock(size_t size);

}  // namespace platform
