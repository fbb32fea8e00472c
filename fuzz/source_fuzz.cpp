// SplitSource on arbitrary command texts, and the text that PrefixSource
// makes of an arbitrary source and body: a malformed source line is an
// invalid argument (platform::Error), nothing else goes wrong.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzWorld.h"
#include "interface/File.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshWorld();
  fuzz::Parts parts = fuzz::SplitInput(data, size, "", "");
  try {
    File::SplitSource(parts.file);
  } catch (const platform::Error&) {
  }
  std::string source = parts.first;
  std::string sourced = File::PrefixSource(source, parts.file);
  try {
    File::SplitSource(sourced);
  } catch (const platform::Error&) {
  }
  return 0;
}
