// The store's readers and Set on arbitrary file bytes. Input: the databank's
// bytes, then optionally "\0" key "\0" value. Every reader must get through
// the file; a Set that is not refused must be read back: Query then yields
// the value trimmed (letter case aside), from the caches and from the file.
#include <cstddef>
#include <cstdint>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshWorld();
  fuzz::Parts parts = fuzz::SplitInput(data, size, "Key", "v");
  fuzz::WriteBytes(kBank, parts.file);
  ReadEverything();
  std::string value = parts.second;
  try {
    Data::Set(kBank, parts.first, value);
  } catch (const platform::Error&) {
    fuzz::Require(fuzz::ReadBytes(kBank) == parts.file, "a refused Set leaves the databank as it was");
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
  ReadEverything();
  return 0;
}
