#include <cstring>
#include <optional>

#include "databank/State.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

using platform::Trim;

struct Found {
  std::optional<std::string> value;  // none: the key is not in the file
  int serial = 0;
  // The stamp of what was read; none when the file changed while it was read.
  std::optional<platform::Stamp> stamp;
};

bool IsBlank(char c) { return c == ' '; }

// Whether the key part [begin, end) of a line, trimmed of blanks, equals
// `wanted` (trimmed, upper case) with ASCII letters folded.
bool KeyMatches(const char* begin, const char* end, const std::string& wanted) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  if (static_cast<size_t>(end - begin) != wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char c = begin[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted[i]) return false;
  }
  return true;
}

// Reads the databank up to the first line whose key matches. The lines are
// found in large blocks and compared where they stand, without copying
// them; only a line cut by the end of a block is carried to the next. Line
// ends are those of ReadLine: CR LF, or a lone CR.
Found ReadValue(const std::string& path, const std::string& key) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  Found found;
  found.serial = file.serial();
  platform::Stamp before = file.StampNow();
  std::string wanted = platform::Upper(Trim(key));
  std::string block;
  std::string carried;
  bool skip_line_feed = false;  // the last block ended with the CR of a line end
  auto take_line = [&](const char* begin, const char* end) {
    const char* equals = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
    if (equals == nullptr || !KeyMatches(begin, equals, wanted)) return false;
    found.value = ValueOfLine(std::string(begin, end));
    return true;
  };
  bool done = false;
  while (!done && file.ReadChunk(block)) {
    const char* position = block.data();
    const char* end = block.data() + block.size();
    if (skip_line_feed && position < end && *position == '\n') ++position;
    skip_line_feed = false;
    while (position < end) {
      const char* cr = static_cast<const char*>(std::memchr(position, '\r', static_cast<size_t>(end - position)));
      if (cr == nullptr) {
        carried.append(position, end);
        break;
      }
      if (!carried.empty()) {
        carried.append(position, cr);
        done = take_line(carried.data(), carried.data() + carried.size());
        carried.clear();
      } else {
        done = take_line(position, cr);
      }
      if (done) break;
      position = cr + 1;
      if (position == end) skip_line_feed = true;
      else if (*position == '\n') ++position;
    }
  }
  if (!done && !carried.empty()) take_line(carried.data(), carried.data() + carried.size());
  if (file.StampNow() == before) found.stamp = before;
  file.Close();
  return found;
}

}  // namespace

std::string Query(const std::string& databank, const std::string& key) {
  StoreState& state = State();
  if (databank.empty() || key.empty()) return "";
  std::string path = ResolveDatabank(databank);
  std::string shown = "Database " + Trim(databank);
  // One look at the file gives its existence, its stamp and its length.
  std::optional<platform::Stamp> stamp = path.empty() ? std::nullopt : platform::StampOf(path);
  if (!stamp) {
    LogIo(shown + " serial " + " Query [" + Trim(key) + "] ==>> DATABANK NOT FOUND!!");
    return "";
  }
  if (!state.CachesOff) {
    auto match = [&](const KeyRow& row) {
      return Trim(row.path) == Trim(path) && Trim(row.key) == Trim(key);
    };
    const KeyRow* hit = nullptr;
    const char* source = nullptr;
    if (!state.WriteCacheOff && (hit = state.caches.write.Find(*stamp, match))) {
      source = "write";
    } else if ((hit = state.caches.read.Find(*stamp, match))) {
      source = "read";
    }
    if (hit != nullptr) {
      std::string value = Trim(hit->value);
      LogIo(shown + " Query [" + Trim(key) + "] ==>> DeCached from " + source + " cache [" + value + "]");
      return value;
    }
  }
  if (stamp->length == 0) return "";
  Found found = ReadValue(path, key);
  if (found.value && found.value->empty()) RemoveEntry(databank, key);
  std::string result = found.value.value_or("");
  // The row carries the stamp of the file that was read, taken from the open
  // file itself: another program's rewrite may have put a new file at the
  // path meanwhile, which the row must not describe.
  if (!state.CachesOff && found.stamp)
    state.caches.read.Fill({Trim(ResolveDatabank(databank)), found.stamp, Trim(key), Trim(result)});
  LogIo(shown + " serial " + SerialText(found.serial) + " Query [" + Trim(key) + "] ==>> [" + result + "]");
  return result;
}

}  // namespace Data
