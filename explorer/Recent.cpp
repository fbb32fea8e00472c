/*
 * Reads the recent-databanks file straight from disk and gathers the value of each "DataBank<n>"
 * key under its serial number. It returns at most ten distinct paths, newest serial first.
 */
#include <map>

#include "databank/Data.h"
#include "explorer/MainBox.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace MainBox {

namespace {

constexpr size_t kRecentShown = 10;
constexpr char kPrefix[] = "DataBank";

// The serial number of a "DataBank<n>" key; 0 for any other key.
long SerialOf(const std::string& key) {
  // sizeof counts the terminating null, so the prefix length is one less.
  size_t prefix = sizeof(kPrefix) - 1;
  // "DataBank" alone, or any other key, gives 0; "databank12" gives 12, because case is ignored.
  if (key.size() <= prefix || !platform::EqualsIgnoringCase(key.substr(0, prefix), kPrefix)) return 0;
  long number = 0;
  for (char c : key.substr(prefix)) {
    // A non-digit makes the key count as none. Stopping past 100000000 keeps number * 10 within a
    // long.
    if (c < '0' || c > '9' || number > 100000000) return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

std::vector<std::string> RecentDatabanks() {
  // The file is read as it stands: a query would log, and could tidy the list.
  std::map<long, std::string> serials;
  try {
    std::string path = Data::ResolveDatabank(State().xRecent);
    if (!platform::FileExists(path)) return {};
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    std::string line;
    while (file.ReadLine(line)) {
      long serial = line.find('=') == std::string::npos ? 0 : SerialOf(Data::KeyOfLine(line));
      std::string value = Data::ValueOfLine(line);
      // When a serial appears on more than one line, the first line wins. Empty values and serial
      // 0 are skipped.
      if (serial > 0 && !value.empty() && serials.find(serial) == serials.end()) serials[serial] = value;
    }
  } catch (const platform::Error&) {
    // A file that cannot be read gives an empty list rather than an error.
    return {};
  }
  std::vector<std::string> recent;
  // The map is walked from the highest serial down. A path already taken, in any letter case, is
  // skipped and does not use up a place.
  for (auto it = serials.rbegin(); it != serials.rend() && recent.size() < kRecentShown; ++it) {
    bool seen = false;
    for (const std::string& path : recent) seen |= platform::EqualsIgnoringCase(path, it->second);
    if (!seen) recent.push_back(it->second);
  }
  return recent;
}

}  // namespace MainBox
