/*
 * Scans a databank's entry lines for a key whose value contains a text, or for a key holding a
 * given value, and logs each search with the serial of the file read.
 */
#include "databank/private/Search.h"

#include "databank/private/State.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

// Reads every entry line of an existing, non-empty databank and hands its key
// part and its value part (untrimmed) to `visit`; returns the file serial,
// or 0 when the file was not read.
template <typename Visit>
int ScanEntries(const std::string& path, Visit visit) {
  std::optional<platform::Stamp> stamp = platform::StampOf(path);
  // A missing or empty file is not opened; serial 0 then logs as empty text.
  if (!stamp || stamp->length == 0) return 0;
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  int serial = file.serial();
  std::string line;
  while (file.ReadLine(line)) {
    size_t equals = line.find('=');
    // Split at the first '='; lines without '=' are skipped.
    if (equals != std::string::npos) visit(line.substr(0, equals), line.substr(equals + 1));
  }
  file.Close();
  return serial;
}

}  // namespace

bool Occurs(const std::string& text, const std::string& part) {
  // Empty text never matches, even when `part` is empty.
  return !text.empty() && platform::ContainsIgnoringCase(text, part);
}

std::string FindEntry(const std::string& databank, const std::string& text) {
  std::string result;
  std::string wanted = platform::Trim(text);
  int serial = ScanEntries(ResolveDatabank(databank), [&](const std::string& key, const std::string& value) {
    // Each matching line overwrites the result, so the last match wins: with lines "a=red" and
    // "b=Redo", searching "red" gives "b"; no match leaves "".
    if (Occurs(value, wanted)) result = platform::Trim(key);
  });
  LogIo("Database " + databank + " serial " + SerialText(serial) + " FindEntry [" + text + "] ==>> [" +
        result + "]");
  return result;
}

std::string FindSerial(const std::string& databank, const std::string& prefix, const std::string& value) {
  std::string result;
  std::string wanted_value = platform::Trim(value);
  std::string wanted_prefix = platform::Trim(prefix);
  int serial = ScanEntries(ResolveDatabank(databank), [&](const std::string& key, const std::string& stored) {
    std::string key_part = platform::Trim(key);
    // The value must equal the stored value whole, letter case aside, but the prefix only has to
    // occur somewhere in the key; again the last matching key wins.
    if (platform::EqualsIgnoringCase(platform::Trim(stored), wanted_value) && Occurs(key_part, wanted_prefix))
      result = key_part;
  });
  LogIo("Database " + databank + " serial " + SerialText(serial) + " FindSerial ==>> [" + result + "]");
  return result;
}

}  // namespace Data
