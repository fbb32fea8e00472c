#include <gtest/gtest.h>

#include "tests/StoreWorld.h"

class SearchTest : public StoreWorld {};

TEST_F(SearchTest, FindEntryTable) {
  WriteFile("C:\\db", "Printer = Office Laser 4\r\nfree text laser\r\nBackup = laser spare\r\nEmpty =\r\n");
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"LASER", "Backup"},                     // both match, the last one wins
      {"Printer", ""},                         // the key is not searched
      {"  spare ", "Backup"},                  // blanks around the text do not count
      {"office", "Printer"},  {"", "Backup"},  // matches every entry with a non-empty value part
  };
  for (const Case& c : cases) EXPECT_EQ(Data::FindEntry("C:\\db", c.text), c.key) << c.text;
  EXPECT_EQ(LogMessages().front(), "Database C:\\db serial 1 FindEntry [LASER] ==>> [Backup]");
}

TEST_F(SearchTest, NothingToFind) {
  WriteFile("C:\\empty", "");
  WriteFile("C:\\plain", "no entries\r\nhere\r\n");
  EXPECT_EQ(Data::FindEntry("C:\\empty", "x"), "");
  EXPECT_EQ(Data::FindEntry("C:\\plain", ""), "");
  EXPECT_EQ(Data::FindEntry("C:\\missing", "x"), "");
  EXPECT_EQ(LogMessages().back(), "Database C:\\missing serial  FindEntry [x] ==>> []");
}
