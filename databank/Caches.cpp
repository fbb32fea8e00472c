/*
 * Drops results that the store's State() remembers: all of them, only the listings' line indexes,
 * or the cache rows that mention one name.
 */
#include "databank/private/State.h"
#include "platform/Text.h"

namespace Data {

namespace {

// `name` must already be trimmed and upper-cased; only the field is folded here.
bool Matches(const std::string& field, const std::string& name) {
  return platform::Upper(platform::Trim(field)) == name;
}

}  // namespace

void ClearCaches() {
  State().caches = Caches{};
  // The line indexes, the text a listing keeps and the key indexes are
  // remembered results too.
  State().line_indexes.clear();
  State().scanned_files.clear();
}

void ForgetListings() {
  State().line_indexes.clear();
  // Clearing alone keeps the capacity; shrinking gives the memory back.
  State().line_indexes.shrink_to_fit();
}

void ForgetCachedEntries(const std::string& name) {
  std::string wanted = platform::Upper(platform::Trim(name));
  Caches& caches = State().caches;
  // Each cache has three rows, and a row is reset when its name or path or its key matches, so one
  // call clears a name used either way.
  for (int row = 0; row < 3; ++row) {
    KeyRow& read = caches.read.rows[row];
    if (Matches(read.path, wanted) || Matches(read.key, wanted)) read = KeyRow{};
    LineRow& line = caches.line.rows[row];
    if (Matches(line.name, wanted) || Matches(line.entry.key, wanted)) line = LineRow{};
    KeyRow& write = caches.write.rows[row];
    if (Matches(write.path, wanted) || Matches(write.key, wanted)) write = KeyRow{};
    SerialRow& serial = caches.serial.rows[row];
    if (Matches(serial.name, wanted) || Matches(serial.prefix, wanted)) serial = SerialRow{};
    CountRow& count = caches.count.rows[row];
    if (Matches(count.name, wanted)) count = CountRow{};
  }
}

}  // namespace Data
