/*
 * Tests how Data::AddTdsRecord stamps a databank with a TDS time and an INTERNAL FLAG record, and
 * how Data::DeleteDatabank either marks that flag or removes the file.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/Clock.h"
#include "tests/StoreWorld.h"

class FlagsTest : public StoreWorld {};

TEST_F(FlagsTest, NewDatabankGetsTwoLinesWithTimeBeforeDate) {
  // The last field is seconds of the day: 14*3600 + 3*60 + 22.5 = 50602.5, written as 14:03:22, so
  // the fraction is dropped.
  platform::FakeClock clock({2023, 12, 11, 0, 0, 0, 14 * 3600 + 3 * 60 + 22.5f});
  platform::ScopedClock installed(clock);
  Data::AddTdsRecord("C:\\db");
  EXPECT_EQ(ReadFile("C:\\db"), "INTERNAL FLAG = EXISTS!\r\nTDS = 14:03:22 12-11-2023\r\n");
}

TEST_F(FlagsTest, ExistingDatabankWithoutEitherKeyGetsBothAppended) {
  WriteFile("C:\\db", "A=1\r\n");
  Data::AddTdsRecord("C:\\db");
  std::string content = ReadFile("C:\\db");
  // The date follows the real clock, so a regex is used; the appended entries have no blanks
  // around "=", and TDS comes before the flag.
  EXPECT_TRUE(std::regex_match(
      content, std::regex("A=1\r\nTDS=\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d\\d:\\d\\d [AP]M\r\n"
                          "INTERNAL FLAG=EXISTS!\r\n")))
      << content;
}

// Only "DELETED!" is rewritten, to "EXISTS! " with a trailing blank; a lowercase "exists!" stays
// as it is.
TEST_F(FlagsTest, ExistingRecordsAreLeftAloneAndDeletedBecomesExists) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"TDS = t\r\nINTERNAL FLAG = EXISTS!\r\n", "TDS = t\r\nINTERNAL FLAG = EXISTS!\r\n"},
      {"TDS = t\r\nINTERNAL FLAG=DELETED!\r\n", "TDS = t\r\nINTERNAL FLAG=EXISTS! \r\n"},
      {"TDS = t\r\nINTERNAL FLAG = exists!\r\n", "TDS = t\r\nINTERNAL FLAG = exists!\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile("C:\\db", c.before);
    // Each case rewrites the same path, so cached rows from the previous case must go.
    Data::ClearCaches();
    Data::AddTdsRecord("C:\\db");
    EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

TEST_F(FlagsTest, DeleteDatabankMarksOrDeletes) {
  // Only "Unreal delete = yes" keeps the file and marks it; "no" or no such key deletes it, and a
  // missing file raises nothing.
  WriteFile("C:\\marked", "Unreal delete = yes \r\nINTERNAL FLAG=EXISTS!\r\n");
  Data::DeleteDatabank("C:\\marked");
  EXPECT_EQ(ReadFile("C:\\marked"), "Unreal delete = yes \r\nINTERNAL FLAG=DELETED!\r\n");
  WriteFile("C:\\gone", "Unreal delete = no\r\n");
  Data::DeleteDatabank("C:\\gone");
  EXPECT_FALSE(Exists("C:\\gone"));
  WriteFile("C:\\plain", "A=1\r\n");
  Data::DeleteDatabank("C:\\plain");
  EXPECT_FALSE(Exists("C:\\plain"));
  Data::DeleteDatabank("C:\\missing");
  EXPECT_FALSE(Exists("C:\\missing"));
}

TEST_F(FlagsTest, CreationInAMissingFolderFails) {
  EXPECT_THROW(Data::AddTdsRecord("C:\\No\\Such\\db"), platform::Error);
}
