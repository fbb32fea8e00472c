#include "databank/private/KeyIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/Files.h"

namespace Data {

namespace {

// Calls `take(line, equals, offset)` for each line of `text` that holds "="
// (`equals`: where its first one stands), in order, until it answers true.
// Lines as TextLines reads them.
template <typename Take>
void ForEachEntryLine(std::string_view text, Take take) {
  platform::TextLines lines(text);
  std::string_view line, end;
  for (int64_t offset = 0; lines.ReadLine(line, end); offset = lines.Offset()) {
    size_t equals = line.find('=');
    if (equals != std::string_view::npos && take(line, equals, offset)) return;
  }
}

}  // namespace

uint64_t KeyHash(const char* begin, const char* end) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // FNV-1a: keys are short, and one pass of a byte each is cheap.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char* p = begin; p < end; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  return hash == 0 ? 1 : hash;
}

KeyIndex::KeyIndex(std::string text) : text_(std::move(text)) {
  size_t lines = static_cast<size_t>(std::count(text_.begin(), text_.end(), '\r')) + 1;
  slots_.resize(std::bit_ceil(std::max<size_t>(lines + lines / 3, 16)));
  size_t mask = slots_.size() - 1;
  ForEachEntryLine(text_, [&](std::string_view line, size_t equals, int64_t offset) {
    uint64_t hash = KeyHash(line.data(), line.data() + equals);
    // The first line of a hash keeps its slot: the store reads a key's first line.
    for (size_t i = hash & mask; slots_[i].hash != hash; i = (i + 1) & mask) {
      if (slots_[i].hash == 0) {
        slots_[i] = {hash, offset};
        break;
      }
    }
    return false;
  });
}

std::optional<KeyLine> KeyIndex::Find(const std::string& wanted) const {
  uint64_t hash = KeyHash(wanted.data(), wanted.data() + wanted.size());
  size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].hash != hash) {
    if (slots_[i].hash == 0) return std::nullopt;
    i = (i + 1) & mask;
  }
  // The first line of the hash; when it holds another key, the text is
  // searched as a scan would.
  std::optional<KeyLine> found;
  ForEachEntryLine(std::string_view(text_).substr(static_cast<size_t>(slots_[i].offset)),
                   [&](std::string_view line, size_t equals, int64_t offset) {
                     if (!KeyMatches(line.data(), line.data() + equals, wanted)) return false;
                     found = KeyLine{std::string(line), slots_[i].offset + offset};
                     return true;
                   });
  return found;
}

}  // namespace Data
