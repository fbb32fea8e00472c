#pragma once

#include <string>
#include <string_view>

// The system's texts are 8-bit; Windows names files in UTF-16. Names cross
// by one fixed rule, whatever the machine's code page: the bytes are
// Windows-1252 (code page 1252, the Western code page that the family's
// texts are written in). The five bytes that have no character there (81,
// 8D, 8F, 90, 9D) become the C1 controls of the same number (U+0081, ...),
// as ISO 8859-1 has them, so every byte has a character and every name
// comes back as the bytes it went out as. A character that no byte stands
// for (a name made by another program) comes back as "?", which no file
// name holds on Windows, so such a file is never taken for another.
namespace platform {

std::u16string WideFromBytes(std::string_view bytes);
std::string BytesFromWide(std::u16string_view wide);

}  // namespace platform
