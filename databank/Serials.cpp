#include "databank/private/Batch.h"
#include "databank/private/EntryRules.h"
#include "databank/private/Numbers.h"
#include "databank/private/Search.h"
#include "databank/private/State.h"
#include "databank/private/Writing.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

std::string SerialKey(const std::string& prefix, long number) { return prefix + std::to_string(number); }

void FillSerial(const std::string& databank, const std::optional<platform::Stamp>& stamp,
                const std::string& prefix, long number) {
  if (stamp) State().caches.serial.Fill({databank, stamp, prefix, number});
}

std::optional<platform::Stamp> StampOfDatabank(const std::string& databank) {
  return platform::StampOf(ResolveDatabank(databank));
}

// The number of the list serial (1 to last) that holds `value`, or 0. The
// key that FindSerial gives counts only when it is one of the list's own
// serials; otherwise the list is asked element by element.
long ListPosition(const std::string& databank, const std::string& prefix, const std::string& value,
                  long last) {
  std::string key = FindSerial(databank, prefix, value);
  for (long n = 1; n <= last; ++n)
    if (platform::EqualsIgnoringCase(key, SerialKey(prefix, n))) return n;
  for (long n = 1; n <= last; ++n)
    if (platform::EqualsIgnoringCase(platform::Trim(Query(databank, SerialKey(prefix, n))),
                                     platform::Trim(value)))
      return n;
  return 0;
}

}  // namespace

long NextSerial(const std::string& databank, const std::string& prefix) {
  StoreState& state = State();
  if (!state.CachesOff) {
    std::optional<platform::Stamp> stamp = platform::StampOf(ResolveDatabank(databank));
    if (stamp) {
      const SerialRow* hit = state.caches.serial.FindSettled(
          *stamp, [&](const SerialRow& row) { return row.name == databank && row.prefix == prefix; });
      if (hit != nullptr) return hit->number;
    }
  }
  // The row is kept only when the databank stayed as it was through all the
  // queries, so that it describes one state of the file.
  std::optional<platform::Stamp> before = StampOfDatabank(databank);
  long n = 1;
  while (!platform::Trim(Query(databank, SerialKey(prefix, n))).empty()) ++n;
  if (!state.CachesOff && StampOfDatabank(databank) == before) FillSerial(databank, before, prefix, n);
  return n;
}

void AppendSerial(const std::string& databank, const std::string& prefix, const std::string& value) {
  StoreState& state = State();
  RequireStorable("AppendSerial", databank, prefix, value);
  LogIo("Database " + databank + " Append serial [" + prefix + "] [" + value + "]");
  // Counting and writing under one lock: two writers never take one number.
  WriteLock lock(ResolveDatabank(databank));
  long n = NextSerial(databank, prefix);
  Set(databank, SerialKey(prefix, n), value);
  if (!state.WriteCacheOff && !state.CachesOff)
    FillSerial(databank, StampOfDatabank(databank), prefix, n + 1);
}

long FindSerialNumber(const std::string& databank, const std::string& prefix, const std::string& value) {
  std::string key = FindSerial(databank, prefix, value);
  return LeadingNumber(key.size() > prefix.size() ? key.substr(prefix.size()) : "", "FindSerialNumber");
}

void RemoveSerial(const std::string& databank, const std::string& prefix, const std::string& value) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  long last = NextSerial(databank, prefix) - 1;
  if (last == 0) return;
  long position = ListPosition(databank, prefix, value, last);
  if (position == 0) {
    LogIo("Database " + databank + " RemoveSerial [" + prefix + "] [" + value +
          "] ==>> not in the list, nothing removed");
    return;
  }
  // The move and the removal reach the file in one replacement: a crash
  // between them would leave the moved value twice and the removed one in
  // place, or (after the standard method) a list that lost an element.
  std::string moved = last > 1 ? Query(databank, SerialKey(prefix, last)) : "";
  Batch batch(databank, path);
  if (last > 1) batch.Set(SerialKey(prefix, position), moved);
  batch.RemoveEntry(SerialKey(prefix, last));
  batch.Commit(lock);
}

void RemoveAllSerials(const std::string& databank, const std::string& prefix) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  if (path.empty() || !platform::FileExists(path)) {
    AllocateSwap(databank);
    LogIo("Database " + databank + " serial " + " RemoveAllSerials [" + prefix + "] DATABANK NOT FOUND!!");
    return;
  }
  std::string wanted = platform::Trim(prefix);
  platform::RewriteSerials serials = RewriteDatabank(
      lock, databank, path,
      [&](std::string_view line) {
        return line.find('=') == std::string_view::npos || !Occurs(KeyOfLine(std::string(line)), wanted);
      },
      "");
  LogIo("Database " + databank + " serial " + SerialText(serials.rewritten) + " RemoveAllSerials [" + prefix +
        "]");
  LogIo("Swap serial " + SerialText(serials.swap) + " RemoveAllSerials");
}

void SimpleAddSerial(const std::string& databank, const std::string& prefix, const std::string& value,
                     long number) {
  RequireStorable("SimpleAddSerial", databank, prefix, value);
  RequireThirtyTwoBits(static_cast<double>(number), std::to_string(number), "SimpleAddSerial");
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  std::string key = SerialKey(platform::Trim(prefix), number);
  // The removal and the new line in one replacement: the removal alone
  // would leave a gap that ends the list there.
  Batch batch(databank, path);
  batch.RemoveEntry(key);
  batch.Append(key + "=" + value + "\r\n");
  int serial = batch.Commit(lock);
  LogIo("Database " + databank + " serial " + SerialText(serial) + " SimpleAddSerial [" + prefix + "], [" +
        value + "]");
}

long SerialNumberOfKey(const std::string& key) {
  size_t i = 0;
  while (i < key.size() && static_cast<unsigned char>(key[i]) >= 'A') ++i;
  if (i == key.size()) return 0;
  return LeadingNumber(key.substr(i), "SerialNumberOfKey");
}

}  // namespace Data
