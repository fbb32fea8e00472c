#include "databank/private/KeyScan.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "databank/private/LineSkip.h"
#include "databank/private/State.h"
#include "platform/Memory.h"
#include "platform/Text.h"

namespace Data {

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

namespace {

KeyShape ShapeOf(const std::string& wanted) {
  char first = wanted.empty() ? '=' : wanted[0], last = wanted.empty() ? '=' : wanted.back();
  char before = wanted.size() > 1 ? wanted[wanted.size() - 2] : first;
  return {first, platform::LowerChar(first), before,       platform::LowerChar(before),
          last,  platform::LowerChar(last),  wanted.size()};
}

#ifdef __SSE2__
struct Sse2Bytes {
  using V = __m128i;
  using Set = __m128i;
  static constexpr size_t kWidth = 16;
  static V Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static V All(char c) { return _mm_set1_epi8(c); }
  static V Ored(V a, V b) { return _mm_or_si128(a, b); }
  static Set Is(V bytes, V a) { return _mm_cmpeq_epi8(bytes, a); }
  static Set Both(Set a, Set b) { return _mm_and_si128(a, b); }
  static Set Either(Set a, Set b) { return _mm_or_si128(a, b); }
  static bool None(Set set) { return _mm_movemask_epi8(set) == 0; }
  static uint64_t Bits(Set set) { return static_cast<uint32_t>(_mm_movemask_epi8(set)); }
};
#endif

// SkipLinesWith at the widest vector that the processor has (and that the
// store's state allows).
const char* SkipLines(const char* line, const char* end, const KeyShape& shape) {
#ifdef NUVIK_WIDE_SCAN
  static const bool has_avx512 = __builtin_cpu_supports("avx512bw");
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  size_t widest = State().widest_scan;
  if (widest >= 64 && has_avx512) return SkipLinesAvx512(line, end, shape);
  if (widest >= 32 && has_avx2) return SkipLinesAvx2(line, end, shape);
#endif
#ifdef __SSE2__
  return SkipLinesWith<Sse2Bytes>(line, end, shape);
#else
  (void)end;
  (void)shape;
  return line;
#endif
}

constexpr size_t kSmallReadBlock = 32 * 1024, kReadBlock = 256 * 1024;

// Where a scan reads a block of `size` bytes (at most kReadBlock): storage
// shared by every scan of the program, filled without being cleared first,
// since fresh memory for each block would cost more than the scan. The first
// reads of a scan, up to kSmallReadBlock, go to a small block whose pages are
// mapped as they are filled, so a scan of a small file maps little; larger
// reads go to a block mapped whole when a scan first gets that far, on a
// large page where the host gives one.
char* ReadStorage(size_t size) {
  static char small_storage[kSmallReadBlock];
  if (size <= kSmallReadBlock) return small_storage;
  static char* const storage = platform::LastingMappedBlock(kReadBlock);
  return storage;
}

// Reads `file` from where it stands to the first line of `wanted`.
std::optional<KeyLine> ScanForKey(platform::TextFile& file, const std::string& wanted) {
  KeyShape shape = ShapeOf(wanted);
  std::optional<KeyLine> found;
  auto take_line = [&](const char* begin, const char* end, int64_t offset) {
    const char* equals = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
    if (equals == nullptr || !KeyMatches(begin, equals, wanted)) return false;
    found = KeyLine{std::string(begin, end), offset};
    return true;
  };
  size_t wanted_size = 4 * 1024;  // most keys stand near the top: read little first
  std::string carried;            // the start of a line that the end of a block cut
  int64_t carried_offset = 0;
  bool skip_line_feed = false;  // the last block ended with the CR of a line end
  int64_t block_offset = file.Offset();
  for (;; wanted_size = std::min(wanted_size * 2, kReadBlock)) {
    char* start = ReadStorage(wanted_size);
    size_t size = file.ReadInto(start, wanted_size);
    if (size == 0) break;
    const char* position = start;
    const char* end = start + size;
    if (skip_line_feed && *position == '\n') ++position;
    skip_line_feed = false;
    while (position < end) {
      if (carried.empty()) {
        position = SkipLines(position, end, shape);
        if (position == end) break;
      }
      const char* cr =
          static_cast<const char*>(std::memchr(position, '\r', static_cast<size_t>(end - position)));
      if (cr == nullptr) {
        if (carried.empty()) carried_offset = block_offset + (position - start);
        carried.append(position, end);
        break;
      }
      bool matched = false;
      if (carried.empty()) {
        if (Admit(shape, position, cr)) matched = take_line(position, cr, block_offset + (position - start));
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

constexpr size_t kScannedFiles = 16;

// The record of the file at `path` under `stamp`: one made afresh for a
// file not seen or seen under another stamp (its index is dropped).
ScannedFile& SeenFile(const std::string& path, const platform::Stamp& stamp) {
  StoreState& state = State();
  std::vector<ScannedFile>& files = state.scanned_files;
  auto found =
      std::find_if(files.begin(), files.end(), [&](const ScannedFile& one) { return one.path == path; });
  if (found == files.end() && files.size() < kScannedFiles) {
    found = files.emplace(files.end());
  } else if (found == files.end()) {
    found = std::min_element(files.begin(), files.end(), [](const ScannedFile& a, const ScannedFile& b) {
      return a.last_use < b.last_use;
    });
  }
  if (found->path != path || found->stamp != stamp) {
    *found = ScannedFile{};
    found->path = path;
    found->stamp = stamp;
  }
  found->last_use = ++state.scanned_file_uses;
  return *found;
}

// Drops the indexes of the least recently used files until all fit the budget.
void KeepWithinBudget() {
  StoreState& state = State();
  for (;;) {
    size_t total = 0;
    ScannedFile* oldest = nullptr;
    for (ScannedFile& one : state.scanned_files) {
      if (!one.index) continue;
      total += one.index->Bytes();
      if (oldest == nullptr || one.last_use < oldest->last_use) oldest = &one;
    }
    if (total <= state.key_index_budget) return;
    oldest->index.reset();
  }
}

// The file's key index when the file has one or was scanned before under
// the same settled stamp (the index is built then, from the whole file);
// none when the caller must scan: a file that changed within the last few
// seconds (its stamp may not tell a change), a first scan, or an index
// beyond the budget.
const KeyIndex* IndexOf(platform::TextFile& file) {
  StoreState& state = State();
  if (state.key_index_budget == 0) return nullptr;
  platform::Stamp stamp = file.StampNow();
  if (!stamp.settled) return nullptr;
  ScannedFile& seen = SeenFile(file.path(), stamp);
  if (!seen.index) {
    if (seen.scans++ == 0 || seen.too_large) return nullptr;
    try {
      std::string text = file.ReadRest();
      if (file.StampNow() != stamp) return nullptr;
      seen.index.emplace(std::move(text));
    } catch (const std::bad_alloc&) {
      // The index is a help, never a need: where the memory for it cannot
      // be had, the caller scans, as for an index beyond the budget.
      seen.too_large = true;
      return nullptr;
    }
    if (seen.index->Bytes() > state.key_index_budget) {
      seen.index.reset();
      seen.too_large = true;
      return nullptr;
    }
    KeepWithinBudget();
  }
  return &*seen.index;
}

}  // namespace

IndexAnswer FindInKeyIndex(const std::string& path, const platform::Stamp& stamp, const std::string& key) {
  if (!stamp.settled) return {};
  for (ScannedFile& one : State().scanned_files) {
    if (one.path != path || one.stamp != stamp || !one.index) continue;
    one.last_use = ++State().scanned_file_uses;
    return {true, one.index->Find(platform::Upper(platform::Trim(key)))};
  }
  return {};
}

std::optional<KeyLine> FindKeyLine(platform::TextFile& file, const std::string& key) {
  std::string wanted = platform::Upper(platform::Trim(key));
  if (file.Offset() == 0) {
    if (const KeyIndex* index = IndexOf(file)) return index->Find(wanted);
    if (file.Offset() != 0) file.SeekTo(0);
  }
  return ScanForKey(file, wanted);
}

}  // namespace Data
