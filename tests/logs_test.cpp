/*
 * Tests the logging module inside the World fixture, with a fake clock installed for each test so
 * that every line starts with the same moment unless a test moves it. The tests cover the line
 * format from LogLine and WriteIoLog, and how WriteLog and AppendLine turn a name into a path.
 * They check how the three rotate functions move or delete a log and turn on its switch, and that
 * the databank writes its IO log only once RotateIoLog has run. Each write goes to whatever file
 * the path names at that moment, even after another program has moved or replaced the log.
 */
#include "logs/Logs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "databank/private/State.h"
#include "interface/private/FileState.h"
#include "platform/Clock.h"
#include "status/private/StatusState.h"
#include "tests/World.h"

class LogsTest : public World {
 protected:
  // The fake clock derives hours, minutes and seconds from the seconds-since-midnight counter, so
  // 86398.5 gives 23:59:58 with the fraction .5, although the moment's own time fields are zero.
  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 86398.5f}};
  // Declared after clock_, so it is destroyed first and the clock is uninstalled before the fake
  // clock goes away.
  platform::ScopedClock installed_{clock_};
};

TEST_F(LogsTest, LineFormatWithAndWithoutFraction) {
  Logs::WriteIoLog("Database C:\\FileLoc serial 1 Query [STATUS] ==>> [D:\\Work\\STATUS]");
  // A whole second has no fraction, so the time text becomes 23:59:59 with no decimal point.
  clock_.Set(86399);
  // Empty and blank messages still produce a line, and their spaces are kept as given.
  Logs::WriteIoLog("");
  Logs::WriteIoLog("   ");
  EXPECT_EQ(ReadFile("C:\\Prog\\Database_IO.log"),
            "12-31-2003 23:59:58.5| Database C:\\FileLoc serial 1 Query [STATUS] ==>> [D:\\Work\\STATUS]\r\n"
            "12-31-2003 23:59:59| \r\n"
            "12-31-2003 23:59:59|    \r\n");
}

// Consecutive lines reuse the time text while the clock reads the same
// moment; any field that differs makes it anew.
TEST_F(LogsTest, TheTimeTextFollowsEveryFieldOfTheMoment) {
  const platform::Moment first{2003, 12, 31, 23, 59, 58, 86398.5f};
  struct Case {
    platform::Moment moment;
    const char* text;
  } cases[] = {
      {first, "12-31-2003 23:59:58.5| m"},
      {first, "12-31-2003 23:59:58.5| m"},
      {{2004, 12, 31, 23, 59, 58, 86398.5f}, "12-31-2004 23:59:58.5| m"},
      {{2004, 11, 31, 23, 59, 58, 86398.5f}, "11-31-2004 23:59:58.5| m"},
      {{2004, 11, 30, 23, 59, 58, 86398.5f}, "11-30-2004 23:59:58.5| m"},
      {{2004, 11, 30, 23, 59, 58, 86398.25f}, "11-30-2004 23:59:58.25| m"},
      {{2004, 11, 30, 23, 59, 57, 86398.25f}, "11-30-2004 23:59:57.25| m"},
  };
  // Each row changes one field from the row before: year, month, day, the counter's fraction, then
  // seconds. Month 11 with day 31 shows that the fields are printed as given, not checked as a
  // calendar date.
  for (const Case& c : cases) EXPECT_EQ(Logs::LogLine(c.moment, "m"), c.text);
}

// A name with no dot gets ".log" added, but not when a dot appears anywhere in the resolved path
// (the My.Apps case). A name that has a drive is not placed in the program directory.
TEST_F(LogsTest, WriteLogPathRules) {
  struct Case {
    const char* program_directory;
    const char* log_name;
    const char* written;
  } cases[] = {
      {"D:\\Apps", "STATUS.log", "D:\\Apps\\STATUS.log"},
      {"D:\\Apps", "Trace", "D:\\Apps\\Trace.log"},
      {"D:\\My.Apps", "Trace", "D:\\My.Apps\\Trace"},
      {"D:\\Apps", "C:\\Logs\\Run", "C:\\Logs\\Run.log"},
  };
  for (const Case& c : cases) {
    ::setenv("NUVIK_PROGRAM_DIR", c.program_directory, 1);
    MakeFolder(c.program_directory);
    MakeFolder("C:\\Logs");
    // Clears the remembered last file name and path, so an earlier case cannot answer for this
    // one.
    File::State() = {};
    Logs::WriteLog(c.log_name, "hello");
    EXPECT_EQ(ReadFile(c.written), "12-31-2003 23:59:58.5| hello\r\n") << c.log_name;
  }
}

TEST_F(LogsTest, AppendLineResolvesRelativeNamesAndRemembers) {
  Logs::AppendLine("queue.txt", "one");
  Logs::AppendLine("queue.txt", "two");
  EXPECT_EQ(ReadFile("C:\\Prog\\queue.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(File::State().LastFileName, "queue.txt");
  EXPECT_EQ(File::State().LastFilePath, "C:\\Prog\\queue.txt");
  File::State().tempdir = "C:\\Temp";
  // A name with a drive letter is returned unchanged.
  EXPECT_EQ(File::ResolveFilePath("C:x"), "C:x");
  // A name that begins with "\" and contains ":" goes under tempdir, the same rule that
  // ResolveDatabank follows.
  EXPECT_EQ(File::ResolveFilePath("\\y:"), "C:\\Temp\\y:");
}

// The argument to each rotate function says whether the old log is kept as the .x file. In every
// case the log's switch ends up on.
TEST_F(LogsTest, RotationsKeepOnAndOff) {
  struct Rotation {
    void (*rotate)(bool);
    const char* log;
    bool (*flag)();
  } rotations[] = {
      {Logs::RotateIoLog, "C:\\Prog\\Database_IO.log", [] { return Logs::LogSwitches().IoLogEnabled; }},
      {Logs::RotateCfpLog, "C:\\Prog\\CFP_use.log", [] { return Logs::LogSwitches().CfpLogEnabled; }},
      {Logs::RotateStatusLog, "C:\\Prog\\STATUS.log", [] { return Logs::LogSwitches().StatusLogEnabled; }},
  };
  for (const Rotation& r : rotations) {
    std::string log = r.log;
    std::string previous = log + ".x";
    // No file at all: nothing moves, the flag goes on.
    EXPECT_FALSE(r.flag());
    r.rotate(true);
    EXPECT_TRUE(r.flag());
    EXPECT_FALSE(Exists(log));
    EXPECT_FALSE(Exists(previous));
    // Keep on: the old .x goes, the log becomes the .x.
    WriteFile(log, "current");
    WriteFile(previous, "older");
    r.rotate(true);
    EXPECT_EQ(ReadFile(previous), "current");
    EXPECT_FALSE(Exists(log));
    // Keep off: the log is deleted, the .x stays.
    WriteFile(log, "again");
    r.rotate(false);
    EXPECT_FALSE(Exists(log));
    EXPECT_EQ(ReadFile(previous), "current");
  }
}

// Data::Set logs nothing while IoLogEnabled is off; after RotateIoLog turns it on, the next Set
// creates the IO log.
TEST_F(LogsTest, ModulesWriteNothingUntilTheirRotation) {
  Data::State().tempdir = "C:\\Temp";
  Data::State().runpath = "C:\\Prog";
  std::string value = "1";
  Data::Set("C:\\db", "Key", value);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  Logs::RotateIoLog(false);
  Data::Set("C:\\db", "Other", value);
  EXPECT_TRUE(Exists("C:\\Prog\\Database_IO.log"));
}

TEST_F(LogsTest, ALogMovedDeletedOrReplacedBehindTheWriterGetsEveryLineWhereThePathPoints) {
  const std::string log = "C:\\Prog\\Database_IO.log";
  Logs::WriteIoLog("one");
  // Here "two" lands in a new file at the path, "three" in a file that the remove deleted, and
  // WriteFile then overwrites that file, so neither line survives.
  std::rename(Host(log).c_str(), (Host(log) + ".x").c_str());  // another program rotates it
  Logs::WriteIoLog("two");
  std::remove(Host(log).c_str());
  Logs::WriteIoLog("three");
  WriteFile(log, "replaced\r\n");
  Logs::WriteIoLog("four");
  EXPECT_EQ(ReadFile(log + ".x"), "12-31-2003 23:59:58.5| one\r\n");
  EXPECT_EQ(ReadFile(log), "replaced\r\n12-31-2003 23:59:58.5| four\r\n");
  // Rotating moves the replaced file with line four to .x, which leaves "five" as the only message
  // in the fresh log.
  Logs::RotateIoLog(true);
  Logs::WriteIoLog("five");
  EXPECT_EQ(ReadFile(log + ".x"), "replaced\r\n12-31-2003 23:59:58.5| four\r\n");
  EXPECT_EQ(LogMessages(log), std::vector<std::string>{"five"});
}
