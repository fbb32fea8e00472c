#include <gtest/gtest.h>

#include <random>

#include "platform/Text.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class QueryTest : public StoreWorld {
 protected:
  void ScanRandomTexts();
};

TEST_F(QueryTest, FoundAbsentAndNotFound) {
  WriteFile("C:\\db", "free text\r\n\r\nColour = Deep Blue\r\nPath = C:\\A=B\r\n= x\r\nColour = second\r\n");
  EXPECT_EQ(Data::Query("C:\\db", " colour "), "Deep Blue");
  EXPECT_EQ(Data::Query("C:\\db", "Path"), "C:\\A=B");
  EXPECT_EQ(Data::Query("C:\\db", "  "), "x");
  EXPECT_EQ(Data::Query("C:\\db", "Nothing"), "");
  EXPECT_EQ(Data::Query("C:\\missing", "Key"), "");
  EXPECT_EQ(Data::Query("", "Key"), "");
  EXPECT_EQ(LogMessages(), (Messages{"Database C:\\db serial 1 Query [colour] ==>> [Deep Blue]",
                                     "Database C:\\db serial 1 Query [Path] ==>> [C:\\A=B]",
                                     "Database C:\\db serial 1 Query [] ==>> [x]",
                                     "Database C:\\db serial 1 Query [Nothing] ==>> []",
                                     "Database C:\\missing serial  Query [Key] ==>> DATABANK NOT FOUND!!"}));
}

TEST_F(QueryTest, StopsAtTheFirstMatch) {
  WriteFile("C:\\db", "A=1\r\n");
  std::string tail(200000, 'x');
  WriteFile("C:\\db", "A=1\r\n" + tail);
  host_.ResetCounts();
  EXPECT_EQ(Data::Query("C:\\db", "A"), "1");
  EXPECT_EQ(host_.Calls(platform::FaultHost::kRead), 1);
}

TEST_F(QueryTest, EmptyValueIsRemovedWithEveryLineOfItsKey) {
  WriteFile("C:\\db", "Mode =\r\nKeep=1\r\nMode = 2\r\n");
  EXPECT_EQ(Data::Query("C:\\db", "Mode"), "");
  EXPECT_EQ(ReadFile("C:\\db"), "Keep=1\r\n");
  Messages log = LogMessages();
  EXPECT_EQ(log.front(), "Database C:\\db serial  RemoveEntry [Mode]");
  EXPECT_EQ(log.back(), "Database C:\\db serial 1 Query [Mode] ==>> []");
  EXPECT_EQ(log.size(), 7u);
}

TEST_F(QueryTest, EmptyFileYieldsNothingAndLogsNothing) {
  WriteFile("C:\\db", "");
  EXPECT_EQ(Data::Query("C:\\db", "A"), "");
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
}

TEST_F(QueryTest, ReadCacheAndWriteCacheAnswer) {
  WriteFile("C:\\db", "A=1\r\n");
  LetFilesSettle();
  EXPECT_EQ(Data::Query("C:\\db", "A"), "1");
  EXPECT_EQ(Data::Query("C:\\db", "Absent"), "");
  host_.ResetCounts();
  EXPECT_EQ(Data::Query("C:\\db", "A"), "1");
  EXPECT_EQ(Data::Query("C:\\db", "Absent"), "");
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 0);  // the log is held open
  SetValue("C:\\db", "A", "2");
  EXPECT_EQ(Data::Query("C:\\db", "A"), "2");
  Messages log = LogMessages();
  EXPECT_EQ(log[2], "Database C:\\db Query [A] ==>> DeCached from read cache [1]");
  EXPECT_EQ(log[3], "Database C:\\db Query [Absent] ==>> DeCached from read cache []");
  EXPECT_EQ(log.back(), "Database C:\\db Query [A] ==>> DeCached from write cache [2]");
}

TEST_F(QueryTest, WriteCacheRowOfAnotherLetterCaseDoesNotAnswer) {
  WriteFile("C:\\db", "Colour=red\r\n");
  SetValue("C:\\db", "COLOUR", "blue");
  EXPECT_EQ(Data::Query("C:\\db", "Colour"), "blue");
  EXPECT_EQ(LogMessages().back(), "Database C:\\db serial 1 Query [Colour] ==>> [blue]");
}

// The value of the first line of `text` whose key is `key`, found by reading
// line by line: what the block scan must find.
std::string ValueReadLineByLine(const std::string& text, const std::string& key) {
  std::string wanted = platform::Upper(platform::Trim(key));
  platform::TextLines lines(text);
  for (std::string line; lines.ReadLine(line);) {
    if (line.find('=') != std::string::npos && platform::Upper(Data::KeyOfLine(line)) == wanted)
      return Data::ValueOfLine(line);
  }
  return "";
}

// The scan passes over lines that cannot hold the key by their first byte,
// sixteen or more bytes a step. Texts of few bytes (line ends of every kind, blanks,
// "=", letters in both cases) put every pattern at every place of a step
// and of a block: the answer is always what a line-by-line read gives.
TEST_F(QueryTest, TheScanPassingOverLinesMissesNoLineOfTheKey) {
  // Each form of the scan that the processor has: 64, 32 and 16 bytes a step.
  for (size_t width : {64, 32, 16}) {
    SCOPED_TRACE(std::to_string(width) + " bytes a step");
    Data::State().widest_scan = width;
    ScanRandomTexts();
  }
}

void QueryTest::ScanRandomTexts() {
  std::mt19937 random(5);
  const std::string alphabet = "\r\n =aAbB";
  // "  " is the empty key once trimmed (an empty key is not looked for).
  const std::vector<std::string> keys = {"a", "A", "ab", "b", " B ", "  ", "\na", "aa", "=", "abBa"};
  Data::State().CachesOff = true;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    size_t size = round < 200 ? random() % 60 : 4000 + random() % 9000;
    while (text.size() < size) {
      // Mostly short lines of one key, sometimes noise.
      if (random() % 4 == 0) {
        text += alphabet[random() % alphabet.size()];
      } else {
        text += std::string(random() % 3, ' ') + keys[random() % keys.size()] + "=" +
                std::to_string(text.size()) + (random() % 5 == 0 ? "\r" : "\r\n");
      }
    }
    for (const std::string& key : keys) {
      // A key whose first line has an empty value is removed by its query:
      // each key is asked of the text as generated.
      WriteFile("C:\\db", text);
      ASSERT_EQ(Data::Query("C:\\db", key), ValueReadLineByLine(text, key))
          << testing::PrintToString(key) << " in " << testing::PrintToString(text);
    }
  }
}

TEST_F(QueryTest, TheBlockScanOfQueryAndSetFindsWhatALineByLineReadFinds) {
  // Lines of every ending and length, with line ends cut by the ends of the
  // scan's blocks (4 KiB at first, growing): the answer for every key is the
  // first line's whose key matches, as a line-by-line read gives it.
  std::mt19937 random(11);
  const char* endings[] = {"\r\n", "\r", "\n", "\r\n", "\r\n"};
  std::string text;
  std::vector<std::string> keys;
  while (text.size() < 3'000'000) {
    std::string key = "K" + std::to_string(random() % 400);
    if (random() % 7 == 0) key = " k" + key.substr(1) + "  ";
    std::string value(random() % (random() % 50 == 0 ? 9000 : 40), 'v');
    text += random() % 13 == 0 ? key + " no equals" : key + "=" + value + std::to_string(text.size());
    text += endings[random() % 5];
    keys.push_back(key);
  }
  WriteFile("C:\\db", text);
  Data::State().CachesOff = true;
  for (size_t i = 0; i < keys.size(); i += 97) {
    ASSERT_EQ(Data::Query("C:\\db", keys[i]), ValueReadLineByLine(text, keys[i])) << keys[i];
  }
  EXPECT_EQ(Data::Query("C:\\db", "absent"), "");

  // Set finds the same line at its true offset: a value written in place
  // lands on that line's value area.
  Data::State().CachesOff = false;
  for (size_t i = 0; i < keys.size(); i += 1009) {
    std::string wanted = platform::Upper(platform::Trim(keys[i]));
    platform::TextLines lines(text);
    for (int64_t offset = 0;; offset = lines.Offset()) {
      std::string line;
      ASSERT_TRUE(lines.ReadLine(line));
      if (line.find('=') == std::string::npos || platform::Upper(Data::KeyOfLine(line)) != wanted) continue;
      size_t area = static_cast<size_t>(offset) + line.find('=') + 1;
      std::string value(line.size() - (line.find('=') + 1), 'w');
      if (value.empty()) break;
      text.replace(area, value.size(), value);
      std::string written = value;
      Data::Set("C:\\db", keys[i], written);
      ASSERT_EQ(ReadFile("C:\\db"), text) << keys[i];
      break;
    }
  }
}
