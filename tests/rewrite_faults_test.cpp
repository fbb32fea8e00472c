#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/StoreWorld.h"

// Every rewrite through a swap file leaves the databank with its old content
// or its new one, byte for byte, and no swap file behind, whatever single
// file operation fails.
class RewriteFaults : public StoreWorld {};

TEST_F(RewriteFaults, StandardMethodOfSet) {
  std::string before = "Count=9\r\nA=1\r\n\r\nB=2\r\n";
  CheckEveryFault("C:\\Data\\bank", before, "A=1\r\nB=2\r\nCount=10\r\n",
                  [this] { SetValue("C:\\Data\\bank", "Count", "10"); });
}

TEST_F(RewriteFaults, RemoveEntry) {
  CheckEveryFault("C:\\Data\\bank", "Count=9\r\nA=1\r\n", "A=1\r\n",
                  [] { Data::RemoveEntry("C:\\Data\\bank", "Count"); });
}

TEST_F(RewriteFaults, SwapFolderOnAnotherFileSystem) {
  CheckEveryFault(
      "C:\\Data\\bank", "Count=9\r\nA=1\r\n", "A=1\r\nCount=10\r\n",
      [this] { SetValue("C:\\Data\\bank", "Count", "10"); }, "DSP.");
}

TEST_F(RewriteFaults, DatabanksAtADriveRootAndBareNamesGetUsableSwapPaths) {
  WriteFile("C:\\db", "Count=9\r\n");
  WriteFile("C:\\Prog\\bank", "Count=9\r\n");
  SetValue("C:\\db", "Count", "10");
  SetValue("bank", "Count", "10");
  EXPECT_EQ(ReadFile("C:\\db"), "Count=10\r\n");
  EXPECT_EQ(ReadFile("C:\\Prog\\bank"), "Count=10\r\n");
  std::vector<std::string> log = LogMessages();
  EXPECT_NE(
      std::find(log.begin(), log.end(), "Database [bank] ==>> allocated swap [C:\\Temp\\DSP.Prog.bank.TMP]"),
      log.end());
}
