#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "logs/Logs.h"
#include "platform/Clock.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class SwapTest : public StoreWorld {
 protected:
  // installed_clock_ is declared after clock_, so clock_ is built first and outlives the installed
  // reference.
  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 1000.0f}, 0.25f};
  platform::ScopedClock installed_clock_{clock_};
};

TEST_F(SwapTest, SwapPathNamesFolderAndFileAsOnDisk) {
  WriteFile("C:\\Apps\\Tools\\STATUS", "x");
  WriteFile("C:\\FileLoc", "x");
  WriteFile("C:\\Prog\\bank", "x");
  struct Case {
    const char* databank;
    const char* swap;
  } cases[] = {
      {"C:\\Apps\\Tools\\STATUS", "C:\\Temp\\DSP.Tools.STATUS.TMP"},
      {"c:\\apps\\tools\\status", "C:\\Temp\\DSP.tools.STATUS.TMP"},
      {"C:\\FileLoc", "C:\\Temp\\DSP.Root.FileLoc.TMP"},
      {"c:\\fileloc", "C:\\Temp\\DSP.Root-C.FileLoc.TMP"},  // the drive root, no ":" in the name
      {"C:\\db", "C:\\Temp\\DSP.Root-C..TMP"},              // no such file: empty name piece
      {"\\db", "C:\\Temp\\DSP.Root..TMP"},
      {"bank", "C:\\Temp\\DSP.Prog.bank.TMP"},  // a bare name, in the folder it resolves to
      {"C:/Apps/Tools/STATUS", "C:\\Temp\\DSP.Tools.STATUS.TMP"},  // "/" separates as "\" does
      {"C:\\Apps/Tools\\STATUS", "C:\\Temp\\DSP.Tools.STATUS.TMP"},
      {"C:\\Apps\\Tools/STATUS", "C:\\Temp\\DSP.Tools.STATUS.TMP"},
      {"c:/FileLoc", "C:\\Temp\\DSP.Root-C.FileLoc.TMP"},
      {"/db", "C:\\Temp\\DSP.Root..TMP"},
  };
  // The file piece takes its case from disk where the file exists (status becomes STATUS) and is
  // empty where it does not. The folder piece keeps the case given. A bare name uses the folder it
  // resolves to, and "/" and "\" are interchangeable.
  for (const Case& c : cases) EXPECT_EQ(Data::AllocateSwap(c.databank), c.swap) << c.databank;
  EXPECT_EQ(LogMessages().front(),
            "Database [C:\\Apps\\Tools\\STATUS] ==>> allocated swap [C:\\Temp\\DSP.Tools.STATUS.TMP]");
  // One allocation line per case: none of these swap files exists, so nothing waits.
  EXPECT_EQ(LogMessages().size(), std::size(cases));
}

TEST_F(SwapTest, WaitEndsWhenTheOtherWriterDeletesTheSwapFile) {
  WriteFile("C:\\Data\\bank", "A=1\r\n");
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP", "busy");
  // The hook plays the other writer. Once the clock reads 1003 or more it deletes the swap file,
  // ending the wait well before the seven-second timeout.
  clock_.on_reading = [this](platform::FakeClock& clock) {
    if (clock.Seconds() >= 1003) std::filesystem::remove(Host("C:\\Temp\\DSP.Data.bank.TMP"));
  };
  EXPECT_EQ(Data::AllocateSwap("C:\\Data\\bank"), "C:\\Temp\\DSP.Data.bank.TMP");
  Messages log = LogMessages();
  EXPECT_EQ(log.front(), "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] Waiting...");
  // Three waiting lines are logged before the deletion lets the allocation through.
  EXPECT_EQ(std::count(log.begin(), log.end(), log.front()), 3);
  EXPECT_EQ(log.back(), "Database [C:\\Data\\bank] ==>> allocated swap [C:\\Temp\\DSP.Data.bank.TMP]");
}

TEST_F(SwapTest, StaleSwapFileIsKeptAsideAfterSevenSeconds) {
  WriteFile("C:\\Data\\bank", "A=1\r\n");
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP", "only copy");
  // With .stale already taken, the old copy goes to .stale2 and the older file is left untouched.
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP.stale", "an older one");
  EXPECT_EQ(Data::AllocateSwap("C:\\Data\\bank"), "C:\\Temp\\DSP.Data.bank.TMP");
  // The timeout came after more than seven seconds of fake time.
  EXPECT_GT(clock_.Seconds() - 1000.0f, 7.0f);
  EXPECT_EQ(ReadFile("C:\\Temp\\DSP.Data.bank.TMP.stale2"), "only copy");
  EXPECT_EQ(ReadFile("C:\\Temp\\DSP.Data.bank.TMP.stale"), "an older one");
  Messages log = LogMessages();
  ASSERT_GE(log.size(), 4u);
  long waiting =
      std::count(log.begin(), log.end(), "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] Waiting...");
  EXPECT_GE(waiting, 7);  // about one a second
  EXPECT_LE(waiting, 9);
  EXPECT_EQ(log[log.size() - 3], "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] TIMEOUT. File removed.");
  EXPECT_EQ(log[log.size() - 2],
            "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] stale copy kept as "
            "[C:\\Temp\\DSP.Data.bank.TMP.stale2]");
}

TEST_F(SwapTest, TimeoutLinesAreWrittenWithTheLogOff) {
  // With the I/O log off, the waiting and allocation lines are not written, but the timeout and
  // stale-copy lines still are.
  Logs::LogSwitches().IoLogEnabled = false;
  WriteFile("C:\\Data\\bank", "A=1\r\n");
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP", "x");
  Data::AllocateSwap("C:\\Data\\bank");
  EXPECT_EQ(LogMessages(), (Messages{"!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] TIMEOUT. File removed.",
                                     "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] stale copy kept as "
                                     "[C:\\Temp\\DSP.Data.bank.TMP.stale]"}));
  // A later call waits its own seven seconds.
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP", "y");
  // The second call's wait is measured from here, so the timeout runs per call rather than being
  // shared.
  float start = clock_.Seconds();
  Data::AllocateSwap("C:\\Data\\bank");
  EXPECT_GT(clock_.Seconds() - start, 7.0f);
}

TEST_F(SwapTest, NextNumberedFileName) {
  WriteFile("C:\\Numbered\\1", "");
  WriteFile("C:\\Numbered\\2", "");
  MakeFolder("C:\\Numbered\\3");
  MakeFolder("C:\\Empty");
  std::string folder = "C:\\Numbered";
  // Only the files 1 and 2 block a name; the folder named 3 does not. A trailing backslash is
  // added to the caller's folder string in place, and a second call gives the same name because
  // nothing was created.
  EXPECT_EQ(Data::NextNumberedFileName(folder), "C:\\Numbered\\3");
  EXPECT_EQ(folder, "C:\\Numbered\\");
  EXPECT_EQ(Data::NextNumberedFileName(folder), "C:\\Numbered\\3");
  std::string empty = "C:\\Empty\\";
  // An empty folder already ending in a backslash gives 1.
  EXPECT_EQ(Data::NextNumberedFileName(empty), "C:\\Empty\\1");
}
