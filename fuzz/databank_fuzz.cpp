// The store's readers and Set on arbitrary file bytes. Input: the databank's
// bytes, then optionally "\0" key "\0" value. Every reader must get through
// the file; a Set that is not refused must be read back: Query then yields
// the value trimmed (letter case aside), from the caches and from the file,
// and every other key keeps its value (save those on lines that a rewrite
// drops by design: lines whose text begins or ends with "=").
#include <cstddef>
#include <cstdint>
#include <map>

#include "databank/Data.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

const char* const kBank = "C:\\Data\\bank";

void ReadEverything() {
  Data::Query(kBank, "Key");
  Data::FindEntry(kBank, "v");
  Data::FindSerial(kBank, "Key", "v");
  Data::NextSerial(kBank, "Key");
  long count = Data::CountLines(kBank);
  for (long n = 0; n <= count + 1 && n < 64; ++n) Data::QueryByLineNumber(kBank, n);
  Data::ListDataStorage(kBank, [](const std::string&) {});
}

// The value that Query finds for each key of the file other than `set_key`,
// as the store reads lines (ended by CR LF or a lone CR).
std::map<std::string, std::string> OtherValues(const std::string& bytes, const std::string& set_key) {
  std::map<std::string, std::string> values;
  std::map<std::string, bool> seen;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\r', start);
    std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? bytes.size()
                                     : end + (end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    if (line.find('=') == std::string::npos) continue;
    std::string key = platform::Upper(Data::KeyOfLine(line));
    if (key.empty() || key == platform::Upper(platform::Trim(set_key)) || seen[key]) continue;
    seen[key] = true;
    std::string trimmed = platform::Trim(line);
    std::string value = Data::ValueOfLine(line);
    if (trimmed.front() != '=' && trimmed.back() != '=' && !value.empty())
      values[Data::KeyOfLine(line)] = value;
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshWorld();
  fuzz::Parts parts = fuzz::SplitInput(data, size, "Key", "v");
  fuzz::WriteBytes(kBank, parts.file);
  ReadEverything();  // a Query of an entry with an empty value removes that entry
  std::string before = fuzz::ReadBytes(kBank);
  std::map<std::string, std::string> others = OtherValues(before, parts.first);
  std::string value = parts.second;
  try {
    Data::Set(kBank, parts.first, value);
  } catch (const platform::Error&) {
    fuzz::Require(fuzz::ReadBytes(kBank) == before, "a refused Set leaves the databank as it was");
    return 0;
  }
  fuzz::Require(platform::OpenFileCount() == 0, "Set closes every file");
  fuzz::Require(fuzz::FolderEmpty("C:\\Temp"), "Set leaves no swap file");
  if (platform::Trim(parts.first).empty()) return 0;
  std::string wanted = platform::Trim(parts.second);
  fuzz::Require(platform::EqualsIgnoringCase(Data::Query(kBank, parts.first), wanted),
                "Query after Set yields the value, from the caches");
  Data::ClearCaches();
  fuzz::Require(platform::EqualsIgnoringCase(Data::Query(kBank, parts.first), wanted),
                "Query after Set yields the value, from the file");
  for (const auto& [key, other_value] : others)
    fuzz::Require(Data::Query(kBank, key) == other_value, "Set keeps the value of every other key");
  ReadEverything();
  return 0;
}
