/*
 * Converts names between the system's 8-bit bytes and UTF-16 through one table that covers only
 * bytes 80 to 9F; every other byte is the character of the same number. BytesFromWide inverts
 * CharacterOf rather than keeping a second table, so the two directions cannot drift apart.
 */
#include "platform/WideText.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Bytes 80 to 9F in Windows-1252; 0 where the byte has no character there.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t CharacterOf(unsigned char byte) {
  // Below 80 and from A0 on, a byte and its character have the same number.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  char16_t character = kHighControls[byte - 0x80];
  // A 0 entry falls back to the byte's own number, which BytesFromWide's search finds again, so
  // such a byte comes back unchanged.
  return character != 0 ? character : byte;
}

}  // namespace

std::u16string WideFromBytes(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  for (char byte : bytes) wide.push_back(CharacterOf(static_cast<unsigned char>(byte)));
  return wide;
}

std::string BytesFromWide(std::u16string_view wide) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (char16_t character : wide) {
    if (character < 0x80 || (character >= 0xA0 && character < 0x100)) {
      bytes.push_back(static_cast<char>(character));
      continue;
    }
    char byte = '?';
    // Tries each of the 32 table bytes through CharacterOf; a character that none of them gives
    // stays '?'.
    for (unsigned at = 0x80; at < 0xA0; ++at)
      if (CharacterOf(static_cast<unsigned char>(at)) == character) byte = static_cast<char>(at);
    bytes.push_back(byte);
  }
  return bytes;
}

}  // namespace platform
