/*
 * Tests conversion between single-byte text and UTF-16. Every non-zero byte must map to a distinct
 * character and convert back unchanged. Bytes follow Windows-1252, with its unassigned bytes kept
 * as C1 controls. Characters with no byte come back as '?'.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/WideText.h"

namespace {

TEST(WideText, EveryByteHasOneCharacterAndComesBackAsItself) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  std::u16string wide = platform::WideFromBytes(all);
  ASSERT_EQ(wide.size(), all.size());
  // No two bytes may share a character, so the mapping can be reversed.
  for (size_t i = 0; i < wide.size(); ++i)
    for (size_t j = i + 1; j < wide.size(); ++j) ASSERT_NE(wide[i], wide[j]) << i << " and " << j;
  EXPECT_EQ(platform::BytesFromWide(wide), all);
}

TEST(WideText, BytesAreWindows1252AndTheUnassignedOnesTheirC1Controls) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  for (const Case& c :
       {Case{'A', u'A'}, Case{0x80, 0x20AC}, Case{0x81, 0x0081}, Case{0x8A, 0x0160}, Case{0x8D, 0x008D},
        Case{0x8F, 0x008F}, Case{0x90, 0x0090}, Case{0x92, 0x2019}, Case{0x9D, 0x009D}, Case{0x9F, 0x0178},
        Case{0xA0, 0x00A0}, Case{0xE9, 0x00E9}, Case{0xFF, 0x00FF}}) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(platform::WideFromBytes(byte), std::u16string(1, c.character)) << int{c.byte};
  }
}

TEST(WideText, CharactersWithoutAByteComeBackAsQuestionMarks) {
  // U+4E2D and U+0100 have no byte and each become '?', while U+20AC returns to 0x80.
  EXPECT_EQ(platform::BytesFromWide(u"a\u4E2D\u0100b\u20AC"), "a??b\x80");
}

}  // namespace
