#include "databank/private/KeyScan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Text.h"

namespace Data {

namespace {

// Whether the key part [begin, end) of a line, trimmed of blanks, equals
// `wanted` (trimmed, upper case) with ASCII letters folded.
bool KeyMatches(const char* begin, const char* end, const std::string& wanted) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  if (static_cast<size_t>(end - begin) != wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char c = begin[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<KeyLine> FindKeyLine(platform::TextFile& file, const std::string& key) {
  std::string wanted = platform::Upper(platform::Trim(key));
  std::optional<KeyLine> found;
  auto take_line = [&](const char* begin, const char* end, int64_t offset) {
    const char* equals = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
    if (equals == nullptr || !KeyMatches(begin, equals, wanted)) return false;
    found = KeyLine{std::string(begin, end), offset};
    return true;
  };
  // One block of storage for every scan of the program, filled without being
  // cleared first: fresh memory for each block would cost more than the scan.
  constexpr size_t kBlock = 256 * 1024;
  static const std::unique_ptr<char[]> storage(new char[kBlock]);
  size_t wanted_size = 4 * 1024;  // most keys stand near the top: read little first
  std::string carried;  // the start of a line that the end of a block cut
  int64_t carried_offset = 0;
  bool skip_line_feed = false;  // the last block ended with the CR of a line end
  int64_t block_offset = file.Offset();
  for (size_t size; (size = file.ReadInto(storage.get(), wanted_size)) > 0;
       wanted_size = std::min(wanted_size * 2, kBlock)) {
    const char* start = storage.get();
    const char* position = start;
    const char* end = start + size;
    if (skip_line_feed && *position == '\n') ++position;
    skip_line_feed = false;
    while (position < end) {
      const char* cr = static_cast<const char*>(std::memchr(position, '\r', static_cast<size_t>(end - position)));
      if (cr == nullptr) {
        if (carried.empty()) carried_offset = block_offset + (position - start);
        carried.append(position, end);
        break;
      }
      bool matched;
      if (carried.empty()) {
        matched = take_line(position, cr, block_offset + (position - start));
      } else {
        carried.append(position, cr);
        matched = take_line(carried.data(), carried.data() + carried.size(), carried_offset);
        carried.clear();
      }
      if (matched) return found;
      position = cr + 1;
      if (position == end)
        skip_line_feed = true;
      else if (*position == '\n')
        ++position;
    }
    block_offset += static_cast<int64_t>(size);
  }
  if (!carried.empty()) take_line(carried.data(), carried.data() + carried.size(), carried_offset);
  return found;
}

}  // namespace Data
