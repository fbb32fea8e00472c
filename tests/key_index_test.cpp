#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/StoreWorld.h"

// A program that queries one databank again and again gets a key index of
// it; the index must answer exactly what a scan of the file answers.
class KeyIndexTest : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    Logs::LogSwitches().IoLogEnabled = false;
    // Every query reaches the file (or its index), not the caches' rows.
    Data::State().CachesOff = true;
  }

  // The answers for `keys`, with key indexes or, budget 0, by scans only.
  std::vector<std::string> Answers(const std::string& databank, const std::vector<std::string>& keys,
                                   size_t budget) {
    Data::State().key_index_budget = budget;
    std::vector<std::string> answers;
    for (const std::string& key : keys) answers.push_back(Data::Query(databank, key));
    return answers;
  }

  // Lines of a few keys in several spellings: repeated keys, letter case
  // and blanks that differ, lines without "=", lone CRs and LFs inside
  // lines, an empty key, a last line without its end.
  static std::string RandomDatabank(std::mt19937& random, int lines) {
    const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
      int kind = static_cast<int>(random() % 10);
      std::string key = "Key" + std::to_string(random() % (lines / 2 + 1));
      if (kind == 0) key = " " + key + "  ";
      if (kind == 1)
        for (char& c : key) c = static_cast<char>(random() % 2 ? std::toupper(c) : std::tolower(c));
      std::string value = "v" + std::to_string(i) + (kind == 2 ? "\nmore" : "");
      if (kind == 3)
        text += "a line without an equals sign";
      else if (kind == 4 && i % 7 == 0)
        text += "= value of the empty key";
      else
        text += key + " = " + value;
      if (i + 1 < lines) text += ends[random() % ends.size()];
    }
    return text;
  }

  static std::vector<std::string> RandomKeys(std::mt19937& random, int lines, int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
      std::string key = "key" + std::to_string(random() % (lines / 2 + 4));  // some absent
      if (i % 5 == 0) key = "  KEY" + key.substr(3) + " ";
      keys.push_back(key);
    }
    return keys;
  }
};

TEST_F(KeyIndexTest, AnswersExactlyAsTheScanDoesThroughChanges) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every fourth round is larger than the text a listing keeps and than
    // one block of the scan.
    int lines = round % 4 == 3 ? 20000 : 50 + static_cast<int>(random() % 400);
    Data::State().most_kept_text = 4096;
    WriteFile("C:\\db", RandomDatabank(random, lines));
    LetFilesSettle();
    std::vector<std::string> keys = RandomKeys(random, lines, 200);
    std::vector<std::string> scanned = Answers("C:\\db", keys, 0);
    Data::ClearCaches();
    EXPECT_EQ(Answers("C:\\db", keys, size_t{256} << 20), scanned);
    ASSERT_EQ(Data::State().scanned_files.size(), 1u);
    EXPECT_TRUE(Data::State().scanned_files[0].index.has_value());
    // Once built, the index answers without opening the file.
    host_.ResetCounts();
    EXPECT_EQ(Answers("C:\\db", keys, size_t{256} << 20), scanned);
    EXPECT_EQ(host_.OpensOf("db"), 0);

    // A change by the store and one by another program: each drops the
    // index, and the answers are the new file's.
    Data::State().CachesOff = false;
    Data::Set("C:\\db", keys[0], "changed by the store");
    Data::State().CachesOff = true;
    scanned = Answers("C:\\db", keys, 0);
    EXPECT_EQ(Answers("C:\\db", keys, size_t{256} << 20), scanned);
    EXPECT_EQ(scanned[0], "changed by the store");
    WriteFile("C:\\db", RandomDatabank(random, lines));
    LetFilesSettle();
    std::vector<std::string> before_scan = Answers("C:\\db", keys, size_t{256} << 20);
    EXPECT_EQ(before_scan, Answers("C:\\db", keys, 0));
  }
}

// An index is kept only under a stamp that would show any later change: a
// file changed within the last seconds is scanned every time, as another
// change within the same clock tick may leave its stamp as it was.
TEST_F(KeyIndexTest, AFileChangedJustNowIsScannedEveryTime) {
  WriteFile("C:\\db", "a = 1\r\nb = 2\r\n");
  host_.ResetCounts();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Data::Query("C:\\db", "b"), "2");
  EXPECT_EQ(host_.OpensOf("db"), 3);
  EXPECT_TRUE(Data::State().scanned_files.empty());
}

// The indexes of all databanks share one budget, the least recently used
// giving way; a file whose index alone exceeds it is scanned, as exactly.
TEST_F(KeyIndexTest, TheBudgetBoundsTheIndexesAndTheAnswersStayExact) {
  std::mt19937 random(7);
  std::string small = RandomDatabank(random, 300), large = RandomDatabank(random, 3000);
  WriteFile("C:\\small", small);
  WriteFile("C:\\large", large);
  WriteFile("C:\\other", small);
  LetFilesSettle();
  std::vector<std::string> keys = RandomKeys(random, 300, 50);
  auto scanned_small = Answers("C:\\small", keys, 0), scanned_large = Answers("C:\\large", keys, 0);
  Data::ClearCaches();
  size_t budget = 3 * small.size() + 8192;  // room for one small index, not for the large one
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(Answers("C:\\small", keys, budget), scanned_small);
    EXPECT_EQ(Answers("C:\\large", keys, budget), scanned_large);
    EXPECT_EQ(Answers("C:\\other", keys, budget), scanned_small);
  }
  size_t total = 0, indexed = 0;
  for (const Data::ScannedFile& one : Data::State().scanned_files) {
    if (!one.index) continue;
    total += one.index->Bytes();
    ++indexed;
    EXPECT_NE(one.path, "C:\\large");
  }
  EXPECT_LE(total, budget);
  EXPECT_EQ(indexed, 1u);
}
