#include <algorithm>
#include <optional>

#include "databank/EntryRules.h"
#include "databank/KeyScan.h"
#include "databank/State.h"
#include "databank/Writing.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Rewrite.h"
#include "platform/Text.h"

namespace Data {

namespace {

using platform::Trim;

std::optional<KeyLine> FindStoredLine(const std::string& path, const std::string& key) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  return FindKeyLine(file, key);
}

bool WriteCacheOn(const StoreState& state) { return !state.WriteCacheOff && !state.CachesOff; }

// Writes the bytes of `value` over the value area that begins at `offset`
// where they differ, in one write from the first differing byte to the last,
// and syncs; returns the number of bytes that differed. When the write or the
// sync fails, the old bytes are put back before the error goes on.
long Inscribe(const std::string& path, int64_t offset, const std::string& value) {
  platform::TextFile file(path, platform::TextFile::Mode::kUpdate);
  std::string old = file.ReadAt(offset, value.size());
  if (old.size() != value.size()) throw platform::Error("read", path, "read past the end of the file");
  long differing = 0;
  size_t first = value.size();
  size_t last = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (old[i] == value[i]) continue;
    ++differing;
    first = std::min(first, i);
    last = i;
  }
  if (differing == 0) {
    file.Close();
    return 0;
  }
  int64_t at = offset + static_cast<int64_t>(first);
  try {
    file.WriteAt(at, std::string_view(value).substr(first, last + 1 - first));
    file.Sync();
  } catch (...) {
    try {
      file.WriteAt(at, std::string_view(old).substr(first, last + 1 - first));
      file.Sync();
    } catch (const platform::Error&) {
    }
    throw;
  }
  file.Close();
  return differing;
}

}  // namespace

void Set(const std::string& databank, const std::string& key, std::string& value) {
  StoreState& state = State();
  if (Trim(databank).empty() || Trim(key).empty()) return;
  RequireStorable("Set", databank, key, value);
  std::string path = ResolveDatabank(databank);
  if (path.empty() || platform::EndsWith(path, "\\")) return;

  std::string methods;
  int databank_serial = 0;
  int swap_serial = 0;
  std::optional<long> inscribed;
  bool standard_method = false;

  bool removing = Trim(value).empty();
  if (removing) {
    methods += "Removing. ";
    standard_method = true;
  } else {
    std::optional<platform::Stamp> stamp = WriteCacheOn(state) ? platform::StampOf(path) : std::nullopt;
    if (stamp) {
      const KeyRow* hit = state.caches.write.Find(*stamp, [&](const KeyRow& row) {
        return Trim(row.path) == Trim(path) && Trim(row.key) == Trim(key) && Trim(row.value) == Trim(value);
      });
      if (hit != nullptr) {
        LogIo("Database " + Trim(path) + " Set [" + Trim(key) + "] ==>> DeCached from write cache [" +
              Trim(hit->value) + "] value already recorded");
        return;
      }
    }
  }

  // From here to the end no other writer of the system changes the databank.
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  if (!removing) {
    std::optional<KeyLine> stored = platform::FileExists(path) ? FindStoredLine(path, key) : std::nullopt;
    if (!stored) {
      methods += "Appending. ";
      platform::AppendText(path, key + "=" + value + "\r\n");
    } else if (platform::EqualsIgnoringCase(ValueOfLine(Trim(stored->text)), Trim(value))) {
      methods = " Value already recorded. Aborting write.";
    } else {
      methods += "Overwriting existant. ";
      size_t equals = stored->text.find('=');
      size_t room = stored->text.size() - (equals + 1);
      if (value.size() > room) {
        standard_method = true;
      } else {
        methods += "Inscribing. ";
        if (value.size() < room) {
          value.append(room - value.size(), ' ');
          methods += "String enlarged (to " + std::to_string(room) + " bytes). ";
        }
        inscribed = Inscribe(path, stored->offset + static_cast<int64_t>(equals) + 1, value);
      }
    }
  }

  if (standard_method) {
    methods += "Doesn't fit in or is empty (using standard method). ";
    std::string wanted = Trim(key);
    std::string tail = value.empty() ? "" : wanted + "=" + Trim(value) + "\r\n";
    if (platform::FileExists(path)) {
      platform::RewriteSerials serials = RewriteDatabank(
          databank, path,
          [&](const std::string& line) {
            std::string trimmed = Trim(line);
            if (line.find('=') != std::string::npos && platform::EqualsIgnoringCase(KeyOfLine(line), wanted))
              return false;
            return !trimmed.empty() && trimmed.front() != '=' && trimmed.back() != '=';
          },
          tail);
      databank_serial = serials.rewritten;
      swap_serial = serials.swap;
    } else {
      AllocateSwap(databank);
      if (!tail.empty()) platform::AppendText(path, tail);
    }
  }

  if (WriteCacheOn(state)) {
    std::optional<platform::Stamp> stamp = platform::StampOf(path);
    if (stamp) state.caches.write.Fill({Trim(ResolveDatabank(databank)), stamp, key, value});
  }
  LogIo("Database " + databank + " serial " + SerialText(databank_serial) + " Set [" + key + "], [" + value +
        "]");
  LogIo(" Methods: " + methods);
  LogIo(" Swap serial " + SerialText(swap_serial) + " Set");
  LogIo(" Bytes inscribed " + (inscribed ? std::to_string(*inscribed) : std::string()));
}

void RemoveEntry(const std::string& databank, const std::string& key) {
  LogIo("Database " + databank + " serial " + " RemoveEntry [" + key + "]");
  std::string empty;
  Set(databank, key, empty);
}

}  // namespace Data
