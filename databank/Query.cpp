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
};

// Reads the databank up to the first line whose key matches.
Found ReadValue(const std::string& path, const std::string& key) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  Found found;
  found.serial = file.serial();
  std::string wanted = platform::Upper(Trim(key));
  std::string line;
  while (file.ReadLine(line)) {
    if (line.find('=') == std::string::npos) continue;
    if (platform::Upper(KeyOfLine(line)) == wanted) {
      found.value = ValueOfLine(line);
      break;
    }
  }
  file.Close();
  return found;
}

}  // namespace

std::string Query(const std::string& databank, const std::string& key) {
  StoreState& state = State();
  if (databank.empty() || key.empty()) return "";
  std::string path = ResolveDatabank(databank);
  std::string shown = "Database " + Trim(databank);
  if (path.empty() || !platform::FileExists(path)) {
    LogIo(shown + " serial " + " Query [" + Trim(key) + "] ==>> DATABANK NOT FOUND!!");
    return "";
  }
  if (!state.CachesOff) {
    std::optional<platform::Stamp> stamp = platform::StampOf(path);
    auto match = [&](const KeyRow& row) {
      return Trim(row.path) == Trim(path) && Trim(row.key) == Trim(key);
    };
    const KeyRow* hit = nullptr;
    const char* source = nullptr;
    if (stamp && !state.WriteCacheOff && (hit = state.caches.write.Find(*stamp, match))) {
      source = "write";
    } else if (stamp && (hit = state.caches.read.Find(*stamp, match))) {
      source = "read";
    }
    if (hit != nullptr) {
      std::string value = Trim(hit->value);
      LogIo(shown + " Query [" + Trim(key) + "] ==>> DeCached from " + source + " cache [" + value + "]");
      return value;
    }
  }
  if (platform::FileLength(path) == 0) return "";
  Found found = ReadValue(path, key);
  if (found.value && found.value->empty()) RemoveEntry(databank, key);
  std::string result = found.value.value_or("");
  if (!state.CachesOff)
    state.caches.read.Fill(
        {Trim(ResolveDatabank(databank)), platform::StampOf(path), Trim(key), Trim(result)});
  LogIo(shown + " serial " + SerialText(found.serial) + " Query [" + Trim(key) + "] ==>> [" + result + "]");
  return result;
}

}  // namespace Data
