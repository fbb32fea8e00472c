#include <gtest/gtest.h>

#include "logs/Logs.h"
#include "tests/StoreWorld.h"

class CachesTest : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    Logs::LogSwitches().IoLogEnabled = false;
    WriteFile("C:\\db", "K1=1\r\nK2=2\r\nK3=3\r\nK4=4\r\n");
  }
  int OpensFor(const std::string& key) {
    host_.ResetCounts();
    Data::Query("C:\\db", key);
    return host_.OpensOf("/C/db");
  }
};

TEST_F(CachesTest, RingKeepsTheLastThreeRows) {
  EXPECT_EQ(OpensFor("K1"), 1);
  EXPECT_EQ(OpensFor("K2"), 1);
  EXPECT_EQ(OpensFor("K3"), 1);
  EXPECT_EQ(Data::State().caches.read.rows[1].key, "K1");
  EXPECT_EQ(Data::State().caches.read.rows[0].key, "K3");
  EXPECT_EQ(OpensFor("K1"), 0);  // still cached in row 1
  EXPECT_EQ(OpensFor("K4"), 1);  // replaces row 1, the first key's row
  EXPECT_EQ(Data::State().caches.read.rows[1].key, "K4");
  EXPECT_EQ(OpensFor("K1"), 1);
}

TEST_F(CachesTest, FileChangedByAnotherWriterIsReadAgain) {
  EXPECT_EQ(Data::Query("C:\\db", "K1"), "1");
  WriteFile("C:\\db", "K1=100\r\n");
  EXPECT_EQ(Data::Query("C:\\db", "K1"), "100");
  EXPECT_EQ(Data::State().caches.read.rows[1].value, "1");  // the old row stays until the ring passes
  EXPECT_EQ(Data::State().caches.read.rows[2].value, "100");
}

TEST_F(CachesTest, ClearCachesEmptiesEveryGroupAndTheNextFillGoesToRowOne) {
  Data::Query("C:\\db", "K1");
  Data::Query("C:\\db", "K2");
  Data::ClearCaches();
  for (const Data::KeyRow& row : Data::State().caches.read.rows) EXPECT_FALSE(row.stamp);
  EXPECT_EQ(Data::State().caches.read.ring, 0);
  EXPECT_EQ(OpensFor("K1"), 1);
  EXPECT_EQ(Data::State().caches.read.rows[1].key, "K1");
}

TEST_F(CachesTest, ForgetCachedEntriesMatchesKeysAndPathsIgnoringCaseAndBlanks) {
  Data::Query("C:\\db", "K1");
  Data::Query("C:\\db", "K2");
  std::string value = "7";
  Data::Set("C:\\other", "k1", value);
  Data::ForgetCachedEntries("  K1 ");
  EXPECT_FALSE(Data::State().caches.read.rows[1].stamp);
  EXPECT_TRUE(Data::State().caches.read.rows[2].stamp);
  EXPECT_FALSE(Data::State().caches.write.rows[1].stamp);
  Data::ForgetCachedEntries("c:\\DB");
  EXPECT_FALSE(Data::State().caches.read.rows[2].stamp);
  EXPECT_EQ(Data::State().caches.read.ring, 2);
}
