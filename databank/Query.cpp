#include <optional>
#include <string_view>

#include "databank/private/KeyScan.h"
#include "databank/private/State.h"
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

// `look` is what the caller saw of the file just before; the open file still
// having that stamp after the read proves that the read saw that file, as
// it was throughout.
//
// A file with a key index under that stamp (settled: any change since would
// show in it) is not opened: the index answers, and the log line shows the
// serial that the file would have taken.
Found ReadValue(const std::string& path, const platform::FileLook& look, const std::string& key) {
  Found found;
  if (IndexAnswer answer = FindInKeyIndex(path, look.stamp, key); answer.indexed) {
    if (answer.line) found.value = ValueOfLine(answer.line->text);
    found.serial = platform::NextFileSerial();
    found.stamp = look.stamp;
    return found;
  }
  platform::TextFile file(path, look.host_path, platform::kOpenRead, 0);
  found.serial = file.serial();
  const platform::Stamp& before = look.stamp;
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
  std::optional<platform::FileLook> look = path.empty() ? std::nullopt : platform::LookAt(path);
  if (!look) {
    LogIo(shown + " serial " + " Query [" + Trim(key) + "] ==>> DATABANK NOT FOUND!!");
    return "";
  }
  // A row that is not settled is checked against the file: when the file
  // still holds its value the row answers, as it would have; otherwise the
  // file's answer goes on as a miss.
  std::optional<Found> read;
  if (!state.CachesOff) {
    auto match = [&](const KeyRow& row) {
      return Trim(row.path) == Trim(path) && Trim(row.key) == Trim(key);
    };
    KeyRow* hit = nullptr;
    const char* source = nullptr;
    if (!state.WriteCacheOff && (hit = state.caches.write.Find(look->stamp, match))) {
      source = "write";
    } else if ((hit = state.caches.read.Find(look->stamp, match))) {
      source = "read";
    }
    if (hit != nullptr && !hit->stamp->settled && look->stamp.length > 0) {
      read = ReadValue(path, *look, key);
      // A write-cache row holds the value as it was set, which the file may
      // hold in another letter case (Set counts that as already recorded):
      // it answers as it will once settled. A read-cache row is the file's.
      std::string held = Trim(read->value.value_or(""));
      bool holds = source == std::string_view("write") ? platform::EqualsIgnoringCase(held, Trim(hit->value))
                                                       : held == Trim(hit->value);
      if (read->stamp && holds) {
        hit->stamp = read->stamp;
      } else {
        hit = nullptr;
      }
    }
    if (hit != nullptr) {
      std::string value = Trim(hit->value);
      LogIo(shown + " Query [" + Trim(key) + "] ==>> DeCached from " + source + " cache [" + value + "]");
      return value;
    }
  }
  if (look->stamp.length == 0) return "";
  Found found = read ? std::move(*read) : ReadValue(path, *look, key);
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
