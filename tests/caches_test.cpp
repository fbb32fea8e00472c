#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "logs/Logs.h"
#include "platform/Files.h"
#include "tests/StoreWorld.h"

class CachesTest : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    Logs::LogSwitches().IoLogEnabled = false;
    // A miss shows as an open of the file: key indexes, which answer misses
    // of a file read again and again without opening it, stay off.
    Data::State().key_index_budget = 0;
    WriteFile("C:\\db", "K1=1\r\nK2=2\r\nK3=3\r\nK4=4\r\n");
    LetFilesSettle();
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

// A file system whose times are coarse (FAT: two seconds; a jiffy on some
// kernels) gives two writes of one length within one tick the same stamp.
// Another program's change made so must still reach every answer of a
// long-running reader, and must never make Set take its write for done.
class CoarseClockTest : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    Logs::LogSwitches().IoLogEnabled = false;
    host_.CoarseFileTimes(2'000'000'000);
  }
  // Another program writes `text` over the file in place: same file, same
  // length, same tick.
  void WriteInPlace(const std::string& path, const std::string& text) {
    std::fstream file(Host(path), std::ios::in | std::ios::out | std::ios::binary);
    file << text;
  }
};

TEST_F(CoarseClockTest, ChangesWithinOneTickReachEveryAnswer) {
  const std::string db = "C:\\db";
  WriteFile(db, "K=v0\r\nS1=a\r\nS2=b\r\n");
  int within_one_tick = 0;
  for (char round = '1'; round <= '9'; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Data::Query(db, "K"), std::string("v") + static_cast<char>(round - 1));
    ASSERT_EQ(Data::QueryByLineNumber(db, 1).value, std::string("v") + static_cast<char>(round - 1));
    ASSERT_EQ(Data::NextSerial(db, "S"), round % 2 == 1 ? 3 : 2);
    platform::Stamp before = *platform::StampOf(db);
    // Odd rounds hide the list's second element behind an empty value.
    WriteInPlace(db, std::string("K=v") + round + "\r\nS1=a\r\nS2" + (round % 2 == 1 ? " =" : "=b") + "\r\n");
    within_one_tick += *platform::StampOf(db) == before ? 1 : 0;
    EXPECT_EQ(Data::Query(db, "K"), std::string("v") + round);
    EXPECT_EQ(Data::QueryByLineNumber(db, 1).value, std::string("v") + round);
    EXPECT_EQ(Data::NextSerial(db, "S"), round % 2 == 1 ? 2 : 3);
    std::vector<std::string> listed;
    Data::ListDataStorage(db, [&](const std::string& item) { listed.push_back(item); });
    EXPECT_EQ(listed.front(), std::string("K = v") + round);
  }
  // A machine too slow for two writes within two seconds shows nothing here.
  EXPECT_GT(within_one_tick, 0);
}

TEST_F(CoarseClockTest, SetWritesAValueThatAnotherProgramChangedWithinTheTick) {
  const std::string db = "C:\\db";
  WriteFile(db, "K=aaaa\r\n");
  SetValue(db, "K", "bbbb");
  WriteInPlace(db, "K=aaaa\r\n");
  SetValue(db, "K", "bbbb");
  EXPECT_EQ(ReadFile(db), "K=bbbb\r\n");
  // The file still holding the value, the repeated Set is answered from its
  // row, as before, after a look at the file.
  Logs::LogSwitches().IoLogEnabled = true;
  host_.ResetCounts();
  SetValue(db, "K", "bbbb");
  EXPECT_EQ(LogMessages().back(),
            "Database C:\\db Set [K] ==>> DeCached from write cache [bbbb] value already recorded");
  EXPECT_EQ(host_.OpensOf("/C/db"), 1);
}

TEST_F(CoarseClockTest, SettledRowsAnswerWithoutALookAndRenamedFilesNeverPassForTheOld) {
  const std::string db = "C:\\db";
  WriteFile(db, "K=v1\r\n");
  LetFilesSettle();
  EXPECT_EQ(Data::Query(db, "K"), "v1");
  host_.ResetCounts();
  EXPECT_EQ(Data::Query(db, "K"), "v1");
  EXPECT_EQ(host_.OpensOf("/C/db"), 0);
  // A file of the same length and times put in its place: another file.
  WriteFile("C:\\next", "K=v2\r\n");
  std::filesystem::rename(Host("C:\\next"), Host(db));
  EXPECT_EQ(Data::Query(db, "K"), "v2");
}

// Rows answer alike whatever the age of the file they describe.
class CacheAges : public StoreWorld {};

// A value set in another letter case than the file holds is already recorded
// (nothing is written); the write cache's row answers it the same while the
// file is fresh and once it has settled.
TEST_F(CacheAges, AValueAlreadyRecordedInAnotherCaseAnswersAlikeAtAnyAge) {
  WriteFile("C:\\fresh", "Active = YES\r\n");
  Data::Set("C:\\fresh", "Active", "yes");
  std::string while_fresh = Data::Query("C:\\fresh", "Active");
  LetFilesSettle();
  WriteFile("C:\\settled", "Active = YES\r\n");
  Data::Set("C:\\settled", "Active", "yes");
  EXPECT_EQ(Data::Query("C:\\settled", "Active"), while_fresh);
  EXPECT_EQ(ReadFile("C:\\fresh"), "Active = YES\r\n");
  EXPECT_EQ(ReadFile("C:\\settled"), "Active = YES\r\n");
}

// A settled row answers though an older row of the same stamp, filled while
// the file was fresh, stands before it in the ring.
TEST_F(CacheAges, ASettledRowIsFoundBehindAnUnsettledOne) {
  Data::State().key_index_budget = 0;
  WriteFile("C:\\db", "A=1\r\nB=2\r\n");
  EXPECT_EQ(Data::CountLines("C:\\db"), 2);  // a row that is not settled
  LetFilesSettle();
  EXPECT_EQ(Data::CountLines("C:\\db"), 2);  // read again: a settled row
  host_.ResetCounts();
  EXPECT_EQ(Data::CountLines("C:\\db"), 2);
  EXPECT_EQ(host_.OpensOf("/C/db"), 0);
}
