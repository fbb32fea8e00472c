// The line rules that every reader shares: where a line ends, read from a
// file in pieces or from a text in memory, and the making of CR LF ends.
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/World.h"

namespace {

class LineRules : public World {};

struct Read {
  std::vector<std::string> lines;
  std::vector<int64_t> offsets;  // after each line
  bool operator==(const Read&) const = default;
};

template <typename Lines>
Read ReadAll(Lines& lines) {
  Read read;
  std::string line;
  while (lines.ReadLine(line)) {
    read.lines.push_back(line);
    read.offsets.push_back(lines.Offset());
  }
  return read;
}

// A file is read in pieces (the first of 4 KiB): a line end whose CR is the
// last byte of a piece, or whose LF is, ends the line as within a piece, and
// a LF that follows a whole CR LF stays the next line's first byte.
TEST_F(LineRules, LineEndsAtTheEdgeOfAReadPieceAreAsAnywhere) {
  struct Case {
    std::string tail;
    std::vector<std::string> after;  // the lines after the first
  } cases[] = {
      {"\r\nb", {"b"}},       {"\r\n\nb\r\n", {"\nb"}}, {"\rb", {"b"}},     {"\r", {}},
      {"\r\r\nb", {"", "b"}}, {"\r\n\r\n", {""}},       {"\n\r\nb", {"b"}},
  };
  for (size_t length = 4093; length <= 4097; ++length) {
    for (const Case& c : cases) {
      std::string first(length, 'x');
      if (c.tail.starts_with("\n")) first += "\n";
      std::string bytes = std::string(length, 'x') + c.tail;
      std::vector<std::string> expected{first};
      expected.insert(expected.end(), c.after.begin(), c.after.end());
      WriteFile("C:\\lines", bytes);
      platform::TextFile file("C:\\lines", platform::TextFile::Mode::kRead);
      platform::TextLines text(bytes);
      Read from_file = ReadAll(file), from_text = ReadAll(text);
      SCOPED_TRACE(std::to_string(length) + " bytes, then " + std::to_string(c.tail.size()));
      EXPECT_EQ(from_file.lines, expected);
      EXPECT_EQ(from_file, from_text);
      ASSERT_FALSE(from_file.offsets.empty());
      EXPECT_EQ(from_file.offsets.back(), static_cast<int64_t>(bytes.size()));
    }
  }
}

TEST_F(LineRules, LoneLineFeedsGetTheirCarriageReturn) {
  struct Case {
    const char* text;
    const char* made;
    long added;
  } cases[] = {
      {"", "", 0},
      {"a\nb\n", "a\r\nb\r\n", 2},
      {"\n", "\r\n", 1},
      {"a\r\nb\rc", "a\r\nb\rc", 0},
      {"a\r\r\n\n", "a\r\r\n\r\n", 1},
  };
  for (const Case& c : cases) {
    long added = -1;
    EXPECT_EQ(platform::WithCrLfLineEnds(c.text, &added), c.made) << c.text;
    EXPECT_EQ(added, c.added) << c.text;
  }
}

}  // namespace
