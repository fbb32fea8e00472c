#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Asks the host to back the whole large pages (2 MiB) within
// [data, data + size) by large pages, before the memory is first touched: a
// buffer of tens of megabytes filled once then costs a few page faults
// instead of thousands, which on a virtual machine is most of the time of
// filling it. Advice only: nothing changes where the host does not take it,
// and buffers under a large page are left alone.
void PreferLargePages(void* data, size_t size);

// A block of `size` bytes for the rest of the program, its pages mapped by
// the host before the call returns, on one large page where the host gives
// large pages: for a buffer that is filled again and again from its first
// use on. On a virtual machine a page fault costs several microseconds, so
// mapping a 256 KiB block page by page as it is first filled costs more
// than a tenth of reading a 47 MB file through it, and the processor's
// misses on its 64 small pages cost the reading more. On a large page the
// block takes 2 MiB of memory whatever its size. Where the host refuses,
// the pages are mapped as they are first touched.
char* LastingMappedBlock(size_t size);

// Room for at least `count` elements in `items`, on large pages where the
// room is large: for vectors that grow to millions of elements.
template <typename T>
void ReserveOnLargePages(std::vector<T>& items, size_t count) {
  if (count <= items.capacity()) return;
  items.reserve(count);
  PreferLargePages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace platform
