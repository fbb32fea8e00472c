// The health check on arbitrary file bytes: remarks come in the order of the
// lines, and every line named is a line of the file.
#include <cstddef>
#include <cstdint>

#include "databank/Health.h"
#include "fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  long line_ends = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ++line_ends;
  long previous = 1;
  for (const Data::Remark& remark : Data::ExamineDatabankText(bytes)) {
    fuzz::Require(remark.line >= previous, "remarks in the order of the lines");
    fuzz::Require(remark.line <= line_ends + 1, "a remark names a line of the file");
    fuzz::Require(!remark.text.empty(), "a remark says something");
    previous = remark.line;
  }
  return 0;
}
