#include "databank/private/KeyScan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "databank/private/State.h"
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

// What a line of the key looks like at three places: it begins with a blank
// or with the key's first letter in either case ("=" for the empty key);
// when it begins with the letter, the key's last letter stands at the key's
// length less one and a blank or "=" right after it.
struct KeyShape {
  char upper, lower;            // the first letter
  char last_upper, last_lower;  // the last letter
  size_t length;
  explicit KeyShape(const std::string& wanted) : length(wanted.size()) {
    upper = wanted.empty() ? '=' : wanted[0];
    lower = platform::LowerChar(upper);
    last_upper = wanted.empty() ? '=' : wanted.back();
    last_lower = platform::LowerChar(last_upper);
  }
  // Whether the line that begins at `line` may hold the key (`end`: where
  // the bytes end; a line too near it may).
  bool Admit(const char* line, const char* end) const {
    char c = *line;
    if (c == ' ') return true;
    if (c != upper && c != lower) return false;
    if (length == 0 || end - line <= static_cast<ptrdiff_t>(length)) return true;
    char last = line[length - 1], after = line[length];
    return (last == last_upper || last == last_lower) && (after == ' ' || after == '=');
  }
};

// From the line that begins at `line`, the first line that `shape` admits,
// or, near the end of the block, a line from which the caller goes on line
// by line; never beyond a line that `shape` admits. Sixteen bytes a step:
// the line ends among them (CR), and for the line after each (after its LF,
// if one follows) its first byte, the byte at the key's last letter and the
// byte after it. Most lines are passed over so, without looking at them one
// by one, even where every line begins with the key's first letter.
const char* SkipLines(const char* line, const char* end, const KeyShape& shape) {
#ifdef __SSE2__
  if (shape.Admit(line, end)) return line;
  auto all = [](char c) { return _mm_set1_epi8(c); };
  const __m128i cr = all('\r'), lf = all('\n'), blank = all(' '), equals = all('=');
  const __m128i upper = all(shape.upper), lower = all(shape.lower);
  const __m128i last_upper = all(shape.last_upper), last_lower = all(shape.last_lower);
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto either = [](__m128i bytes, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b));
  };
  const auto length = static_cast<ptrdiff_t>(shape.length);
  // Whether lines that begin at the bytes of `start` are admitted, given the
  // bytes at the key's last letter and after it.
  auto admitted = [&](__m128i start, __m128i last, __m128i after) {
    __m128i letter = either(start, upper, lower);
    if (length > 0)
      letter = _mm_and_si128(
          letter, _mm_and_si128(either(last, last_upper, last_lower), either(after, blank, equals)));
    return _mm_or_si128(_mm_cmpeq_epi8(start, blank), letter);
  };
  const char* resume = line;
  // Each step reads past its sixteen bytes: the line start after a CR LF,
  // and the key's length beyond it.
  for (const char* p = line; end - p >= 18 + length; p += 16) {
    __m128i ends = _mm_cmpeq_epi8(load(p), cr);
    auto end_bits = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (end_bits == 0) continue;
    __m128i next = load(p + 1), after_lf = load(p + 2);
    __m128i at_last = load(p + length);
    __m128i at_after = load(p + length + 1), at_after_lf = load(p + length + 2);
    __m128i next_is_lf = _mm_cmpeq_epi8(next, lf);
    __m128i starts_admitted =
        _mm_or_si128(_mm_andnot_si128(next_is_lf, admitted(next, at_last, at_after)),
                     _mm_and_si128(next_is_lf, admitted(after_lf, at_after, at_after_lf)));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ends, starts_admitted)));
    // The first admitted line, or else the last line begun in these bytes.
    const char* line_end = p + (hits != 0 ? __builtin_ctz(hits) : 31 - __builtin_clz(end_bits));
    resume = line_end + (line_end[1] == '\n' ? 2 : 1);
    if (hits != 0) return resume;
  }
  return resume;
#else
  (void)end;
  (void)shape;
  return line;
#endif
}

// Reads `file` from where it stands to the first line of `wanted`.
std::optional<KeyLine> ScanForKey(platform::TextFile& file, const std::string& wanted) {
  KeyShape shape(wanted);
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
  std::string carried;            // the start of a line that the end of a block cut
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
        if (shape.Admit(position, cr)) matched = take_line(position, cr, block_offset + (position - start));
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
    std::string text = file.ReadRest();
    if (file.StampNow() != stamp) return nullptr;
    seen.index.emplace(std::move(text));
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
