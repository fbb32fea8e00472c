/*
 * Checks how File puts a SET SOURCE header in front of a text and how it splits such a header off
 * again. The STATUS databank is pinned so that an empty or placeholder source falls back to that
 * databank's Local ID entry. PrefixSource rewrites the caller's source string in place and records
 * its result in File::State().LastSourcedText. SplitSource keeps its last successful split in
 * LastSplit.
 */
#include <gtest/gtest.h>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "tests/StatusWorld.h"

class SourceTest : public StatusWorld {
 protected:
  void SetUp() override {
    StatusWorld::SetUp();
    // Set after the base SetUp, so every test here reads Local ID from C:\Shared\STATUS.
    STATUS::State().StatusDatabank = "C:\\Shared\\STATUS";
  }
};

TEST_F(SourceTest, PrefixSource) {
  std::string source = "10.1.1.7";
  EXPECT_EQ(File::PrefixSource(source, "RUN"), "SET SOURCE = 10.1.1.7\r\nRUN");
  WriteFile("C:\\Shared\\STATUS", "Local ID = 42\r\n");
  for (std::string fallback : {"0.0.0.0", "  ", ""}) {
    EXPECT_EQ(File::PrefixSource(fallback, "RUN"), "SET SOURCE = 42\r\nRUN");
    EXPECT_EQ(fallback, "42");
  }
  std::string untouched = "0.0.0.0";
  // A body of only blanks gives an empty result, leaves the source string alone and does not
  // replace LastSourcedText from the previous call.
  EXPECT_EQ(File::PrefixSource(untouched, "   "), "");
  EXPECT_EQ(untouched, "0.0.0.0");
  EXPECT_EQ(File::State().LastSourcedText, "SET SOURCE = 42\r\nRUN");
  WriteFile("C:\\Shared\\STATUS", "Other=1\r\n");
  std::string none = "";
  // With no Local ID entry the fallback is empty, so the header ends right after "= ".
  EXPECT_EQ(File::PrefixSource(none, "RUN"), "SET SOURCE = \r\nRUN");
}

TEST_F(SourceTest, SplitSourceTable) {
  WriteFile("C:\\Shared\\STATUS", "Local ID = 42\r\n");
  struct Case {
    std::string text;
    std::string source;
    std::string body;
  } cases[] = {
      {"SET SOURCE = 10.1.1.7\r\nRUN", "10.1.1.7", "RUN"},
      {"set source = 7\r\nRUN", "7", "RUN"},
      {"SET SOURCES = 7\r\nRUN", "7", "RUN"},
      {"SET SOURCE\r\nRUN", "SET SOURCE", "RUN"},
      {"SET SOURCE =\r\nRUN", "", "RUN"},
      {"SET SOURCE = 1\r\n\r\n  RUN  \r\n", "1", "  RUN  "},
      {"SET SOURCE = 1\r\n  \r\nRUN", "1", "RUN"},
      {"RUN", "42", "RUN"},
  };
  // The cases cover a lower-case keyword, SOURCES, a header with no '=' taken whole as the source,
  // an empty value, blank lines skipped before the body, and no header at all, which falls back to
  // Local ID 42.
  for (const Case& c : cases) {
    File::SourceSetting setting = File::SplitSource(c.text);
    EXPECT_EQ(setting.SourceId, c.source) << c.text;
    EXPECT_EQ(setting.Body, c.body) << c.text;
  }
  EXPECT_EQ(File::State().LastSplit.SourceId, "42");
}

TEST_F(SourceTest, MalformedSourceLineIsAnInvalidArgument) {
  // A successful split comes first, so LastSplit can be checked against its body KEPT after the
  // failures.
  File::SplitSource("SET SOURCE = 1\r\nKEPT");
  for (const char* text : {"SET SOURCE = 7", "SET SOURCE\r\nRUN = x"}) {
    try {
      File::SplitSource(text);
      // Only the header with no line break after it must fail; the other text may split, but any
      // failure must say "invalid argument".
      if (std::string(text) == "SET SOURCE = 7") ADD_FAILURE() << text;
    } catch (const platform::Error& error) {
      EXPECT_NE(std::string(error.what()).find("invalid argument"), std::string::npos);
    }
  }
  // Failed splits leave LastSplit as the last successful one.
  EXPECT_EQ(File::State().LastSplit.Body, "KEPT");
}
