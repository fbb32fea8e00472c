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

// Room for at least `count` elements in `items`, on large pages where the
// room is large: for vectors that grow to millions of elements.
template <typename T>
void ReserveOnLargePages(std::vector<T>& items, size_t count) {
  if (count <= items.capacity()) return;
  items.reserve(count);
  PreferLargePages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace platform
