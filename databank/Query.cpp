#include <optional>

#include "databank/KeyScan.h"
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

Found ReadValue(const std::string& path, const std::string& key) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  Found found;
  found.serial = file.serial();
  platform::Stamp before = file.StampNow();
  if (std::optional<KeyLine> line = FindKeyLine(file, key)) found.value = ValueOfLine(line->text);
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
