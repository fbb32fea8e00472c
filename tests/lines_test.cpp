#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "logs/Logs.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;
using Data::Entry;

class LinesTest : public StoreWorld {};

TEST_F(LinesTest, FourLineExampleWithItsEmptyThirdLine) {
  WriteFile("C:\\db", "a=1\r\nb = 2\r\n\r\nc=3\r\n");
  LetFilesSettle();
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 1), (Entry{"a", "1"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 2), (Entry{"b", "2"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 3), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 4), (Entry{"c", "3"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 5), (Entry{}));
  EXPECT_EQ(LogMessages(), (Messages{"Database C:\\db serial 1 QueryByLineNumber [1] ==>> [a=1]",
                                     "Database C:\\db serial 1 QueryByLineNumber [2] ==>> [b=2]",
                                     "Database C:\\db serial 1 QueryByLineNumber [3] ==>> [=]",
                                     "Database C:\\db serial 1 QueryByLineNumber [4] ==>> [c=3]",
                                     "Database C:\\db serial 1 QueryByLineNumber [5] ==>> [=]"}));
  // Line 3 read the whole file: the line count is cached and answers silently.
  ClearLog();
  host_.ResetCounts();
  EXPECT_EQ(Data::CountLines("C:\\db"), 4);
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 0);
  std::vector<std::string> listed;
  Data::ListDataStorage("C:\\db", [&](const std::string& item) { listed.push_back(item); });
  EXPECT_EQ(listed, (std::vector<std::string>{"a = 1", "b = 2"}));
}

TEST_F(LinesTest, EqualsSignAloneAndEmptyKeysAndOddLineNumbers) {
  WriteFile("C:\\db", " = v\r\n=\r\nk=w\r\n");
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 1), (Entry{"", "v"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 2), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 0), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", -7), (Entry{}));
  EXPECT_EQ(Data::State().caches.count.rows[1].count, 3);
  std::vector<std::string> listed;
  Data::ListDataStorage("C:\\db", [&](const std::string& item) { listed.push_back(item); });
  EXPECT_TRUE(listed.empty());  // line 1 skipped, line 2 ends the listing
}

TEST_F(LinesTest, RepeatedCallAnswersFromTheLineCacheWithoutOpening) {
  WriteFile("C:\\db", "Key = Value\r\n");
  LetFilesSettle();
  Data::QueryByLineNumber("C:\\db", 1);
  host_.ResetCounts();
  Logs::LogSwitches().IoLogEnabled = false;
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 1), (Entry{"Key", "Value"}));
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 0);
  Logs::LogSwitches().IoLogEnabled = true;
  Data::QueryByLineNumber("C:\\db", 1);
  EXPECT_EQ(LogMessages().back(), "Database C:\\db Query by linenumber [1] ==>> DeCached [Key = Value]");
  // Another name for the same file has rows of its own.
  host_.ResetCounts();
  Data::QueryByLineNumber("c:\\DB", 1);
  EXPECT_EQ(host_.OpensOf("/C/db"), 1);
}

TEST_F(LinesTest, MissingEmptyAndFolderDatabanksYieldTheEmptyEntrySilently) {
  WriteFile("C:\\empty", "");
  MakeFolder("C:\\folder");
  EXPECT_EQ(Data::QueryByLineNumber("C:\\missing", 1), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\empty", 1), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\folder", 1), (Entry{}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\folder\\", 1), (Entry{}));
  EXPECT_EQ(Data::CountLines("C:\\empty"), 0);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  EXPECT_THROW(Data::CountLines("C:\\missing"), platform::Error);
}

TEST_F(LinesTest, LineCountWhateverTheFileEnd) {
  for (const char* bytes : {"a=1\r\nb=2", "a=1\r\nb=2\r\n", "a=1\r\nb=2\r\n\r\n"}) {
    WriteFile("C:\\db", bytes);
    Data::ClearCaches();
    EXPECT_EQ(Data::CountLines("C:\\db"), 2) << bytes;
  }
  EXPECT_EQ(LogMessages().back(), "Database C:\\db serial 1(number of lines) ==>> [2]");
}

TEST_F(LinesTest, ListingAChangedFileReturnsTheNewLines) {
  WriteFile("C:\\db", "a=1\r\nb=2\r\nc=3\r\n");
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 1), (Entry{"a", "1"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 2), (Entry{"b", "2"}));
  WriteFile("C:\\db", "longer first line=1\r\nx=9\r\ny=8\r\nz=7\r\n");  // another writer
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 3), (Entry{"y", "8"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 2), (Entry{"x", "9"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 4), (Entry{"z", "7"}));
  EXPECT_EQ(Data::CountLines("C:\\db"), 4);
}

TEST_F(LinesTest, ListingReadsTheFileAboutOnce) {
  std::string content;
  for (int i = 1; i <= 2000; ++i)
    content += "Key" + std::to_string(i) + " = " + std::string(40, 'v') + "\r\n";
  WriteFile("C:\\big", content);
  Logs::LogSwitches().IoLogEnabled = false;
  host_.ResetCounts();
  long listed = 0;
  Data::ListDataStorage("C:\\big", [&](const std::string&) { ++listed; });
  EXPECT_EQ(listed, 2000);
  // Every call opens the file but reads little more than its own line: the
  // bytes read stay within a few times the file, far from the n²/2 lines
  // (about 1000 times the file here) of reading from the start each time.
  EXPECT_LT(host_.BytesRead(), 30 * static_cast<int64_t>(content.size()));
}

// A file above the kept size is read through a window that moves on. Its
// lines are the ones read from the whole text, whatever falls on a window's
// edge: a CR LF cut between its halves, a lone CR, an LF inside a line, a
// line longer than the window, a last line without its end, an empty key. The file is
// opened about once a window, not once a line.
TEST_F(LinesTest, AFileAboveTheKeptSizeIsReadThroughAMovingWindow) {
  std::string content;
  for (int i = 1; i <= 600; ++i) {
    std::string key = "Key" + std::to_string(i) + (i % 11 == 0 ? "\nx" : "");
    std::string value(i % 13 == 0 ? 300 : i % 5, 'v');
    content += (i % 17 == 0 ? " = no key" : key + " = " + value) + (i % 7 == 0 ? "\r" : "\r\n");
  }
  content += "last = line";
  WriteFile("C:\\big", content);
  Logs::LogSwitches().IoLogEnabled = false;
  auto list = [] {
    std::vector<std::string> items;
    Data::ListDataStorage("C:\\big", [&](const std::string& item) { items.push_back(item); });
    return items;
  };
  auto lines = [](std::initializer_list<long> numbers) {
    std::vector<Entry> entries;
    for (long n : numbers) entries.push_back(Data::QueryByLineNumber("C:\\big", n));
    return entries;
  };
  const auto some = {600L, 3L, 599L, 1L, 601L, 300L};
  std::vector<std::string> whole = list();
  std::vector<Entry> whole_lines = lines(some);
  long whole_count = Data::CountLines("C:\\big");
  ASSERT_EQ(whole.size(), 601u - 600 / 17);
  for (size_t window : {size_t{64}, size_t{100}, size_t{257}}) {
    SCOPED_TRACE(window);
    Data::ClearCaches();
    Data::State().most_kept_text = 1000;
    Data::State().window_size = window;
    host_.ResetCounts();
    EXPECT_EQ(list(), whole);
    EXPECT_LT(host_.OpensOf("big"), static_cast<int>(2 * content.size() / window + 50));
    EXPECT_EQ(lines(some), whole_lines);
    Data::ClearCaches();
    EXPECT_EQ(lines(some), whole_lines);
    EXPECT_EQ(Data::CountLines("C:\\big"), whole_count);
  }
}

// A listing writes its log lines in batches. They still reach the log in
// the order of the calls, each exactly once: around another line logged by
// the listing's caller, when the log is read back midway (the explorer may
// show it), and when another program rotates the log meanwhile.
TEST_F(LinesTest, ListingLogsEveryLineOnceAndInOrderThoughInBatches) {
  const std::string log = "C:\\Prog\\Database_IO.log";
  const int kLines = 3000;  // log lines of several batches
  std::string content;
  for (int i = 1; i <= kLines; ++i) content += "Key" + std::to_string(i) + " = v\r\n";
  WriteFile("C:\\db", content);
  Messages seen_midway;
  long item = 0;
  Data::ListDataStorage("C:\\db", [&](const std::string&) {
    ++item;
    if (item == 1000) Logs::WriteIoLog("caller's line");
    if (item == 1500) {
      Logs::Flush();
      platform::TextFile file(log, platform::TextFile::Mode::kRead);
      for (std::string line; file.ReadLine(line);) seen_midway.push_back(line.substr(line.find("| ") + 2));
    }
    if (item == 2000) std::rename(Host(log).c_str(), (Host(log) + ".x").c_str());
  });
  Messages expected;
  for (int i = 1; i <= kLines; ++i) {
    std::string n = std::to_string(i);
    expected.push_back("Database C:\\db serial 1 QueryByLineNumber [" + n + "] ==>> [Key" + n + "=v]");
    if (i == 1000) expected.push_back("caller's line");
  }
  expected.push_back("Database C:\\db serial 1 QueryByLineNumber [3001] ==>> [=]");
  ASSERT_EQ(seen_midway.size(), 1501u);
  EXPECT_TRUE(std::equal(seen_midway.begin(), seen_midway.end(), expected.begin()));
  Messages written = LogMessages(log + ".x"), after = LogMessages(log);
  // Lines gathered before the rotation may go to the new log, where the path
  // pointed when they were written; none is lost or doubled.
  EXPECT_GE(written.size(), 1501u);
  EXPECT_FALSE(after.empty());
  written.insert(written.end(), after.begin(), after.end());
  EXPECT_EQ(written, expected);
}

TEST_F(LinesTest, ListingLinesGatheredForTheLogAreWrittenWhenTheCallerThrows) {
  WriteFile("C:\\db", "a=1\r\nb=2\r\nc=3\r\n");
  EXPECT_THROW(Data::ListDataStorage("C:\\db",
                                     [&](const std::string& item) {
                                       if (item == "b = 2") throw std::runtime_error("caller gives up");
                                     }),
               std::runtime_error);
  EXPECT_EQ(LogMessages(), (Messages{"Database C:\\db serial 1 QueryByLineNumber [1] ==>> [a=1]",
                                     "Database C:\\db serial 1 QueryByLineNumber [2] ==>> [b=2]"}));
}

// A log that cannot be written stops the listing at its first line, as it
// did line by line. One that fails later, found out while a line for
// another log is written or while the log is read back, is the listing's
// failure, reported at its end: that call goes through, and the lines
// after the lost piece reach the log. A failure kept by a listing that ends
// by an exception is not reported by the next listing.
TEST_F(LinesTest, ListingReportsALogThatCannotBeWritten) {
  const std::string log = "C:\\Prog\\Database_IO.log";
  WriteFile("C:\\db", "a=1\r\nb=2\r\nc=3\r\n");
  auto failing_log = [&](const platform::Error& error) {
    return std::string(error.what()).find("Database_IO.log") != std::string::npos;
  };
  std::vector<std::string> listed;
  host_.FailFrom(platform::FaultHost::kWrite, 1, ENOSPC, "Database_IO.log");
  try {
    Data::ListDataStorage("C:\\db", [&](const std::string& item) { listed.push_back(item); });
    ADD_FAILURE() << "the listing did not report the failing log";
  } catch (const platform::Error& error) {
    EXPECT_TRUE(failing_log(error)) << error.what();
  }
  EXPECT_TRUE(listed.empty());

  const std::function<void()> triggers[] = {
      [] { Logs::WriteLog("C:\\Prog\\Other.log", "another module's line"); },
      [&] {
        Logs::Flush();
        platform::TextFile(log, platform::TextFile::Mode::kRead).Close();
      },
  };
  for (const auto& trigger : triggers) {
    host_.Heal();
    Data::ClearCaches();
    ClearLog();
    listed.clear();
    try {
      Data::ListDataStorage("C:\\db", [&](const std::string& item) {
        listed.push_back(item);
        if (item != "b = 2") return;
        host_.FailNth(platform::FaultHost::kWrite, 1, ENOSPC, "Database_IO.log");  // the gathered piece
        trigger();
      });
      ADD_FAILURE() << "the listing did not report the failing log";
    } catch (const platform::Error& error) {
      EXPECT_TRUE(failing_log(error)) << error.what();
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"a = 1", "b = 2", "c = 3"}));
    EXPECT_EQ(LogMessages(), (Messages{"Database C:\\db serial 1 QueryByLineNumber [1] ==>> [a=1]",
                                       "Database C:\\db serial 1 QueryByLineNumber [3] ==>> [c=3]",
                                       "Database C:\\db serial 1 QueryByLineNumber [4] ==>> [=]"}));
  }
  EXPECT_EQ(LogMessages("C:\\Prog\\Other.log"), Messages{"another module's line"});

  host_.Heal();
  Data::ClearCaches();
  EXPECT_THROW(Data::ListDataStorage("C:\\db",
                                     [&](const std::string& item) {
                                       if (item != "b = 2") return;
                                       host_.FailNth(platform::FaultHost::kWrite, 1, ENOSPC,
                                                     "Database_IO.log");
                                       Logs::WriteLog("C:\\Prog\\Other.log", "x");
                                       throw std::runtime_error("caller gives up");
                                     }),
               std::runtime_error);
  Data::ClearCaches();
  EXPECT_NO_THROW(Data::ListDataStorage("C:\\db", [](const std::string&) {}));
}
