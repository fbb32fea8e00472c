#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/StoreWorld.h"

// Every rewrite through a swap file leaves the databank with its old content
// or its new one, byte for byte, and no swap file behind, whatever single
// file operation fails.
class RewriteFaults : public StoreWorld {
 protected:
  std::vector<std::string> SwapFolder() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\Temp")))
      names.push_back(entry.path().filename());
    return names;
  }

  // Runs `rewrite` once with the Nth call of each operation failing, for
  // every N until a run goes through without meeting the fault.
  void CheckEveryStep(const std::string& databank, const std::string& before, const std::string& after,
                      const std::function<void()>& rewrite, bool across_file_systems = false) {
    using Op = platform::FaultHost::Operation;
    for (Op op : {platform::FaultHost::kOpen, platform::FaultHost::kRead, platform::FaultHost::kWrite,
                  platform::FaultHost::kRename, platform::FaultHost::kRemove}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(op) + ", call " + std::to_string(n));
        WriteFile(databank, before);
        Data::ClearCaches();
        host_.Heal();
        if (across_file_systems) host_.FailFrom(platform::FaultHost::kRename, 1, EXDEV, "DSP.");
        host_.FailNth(op, n, EIO);
        bool failed = false;
        try {
          rewrite();
        } catch (const platform::Error&) {
          failed = true;
        }
        host_.Heal();
        std::string content = ReadFile(databank);
        EXPECT_TRUE(content == before || content == after) << content;
        EXPECT_TRUE(SwapFolder().empty());
        if (!failed) {
          EXPECT_EQ(content, after);
          break;
        }
        ASSERT_LT(n, 50);
      }
    }
  }
};

TEST_F(RewriteFaults, StandardMethodOfSet) {
  std::string before = "Count=9\r\nA=1\r\n\r\nB=2\r\n";
  CheckEveryStep("C:\\Data\\bank", before, "A=1\r\nB=2\r\nCount=10\r\n",
                 [this] { SetValue("C:\\Data\\bank", "Count", "10"); });
}

TEST_F(RewriteFaults, RemoveEntry) {
  CheckEveryStep("C:\\Data\\bank", "Count=9\r\nA=1\r\n", "A=1\r\n",
                 [] { Data::RemoveEntry("C:\\Data\\bank", "Count"); });
}

TEST_F(RewriteFaults, SwapFolderOnAnotherFileSystem) {
  CheckEveryStep(
      "C:\\Data\\bank", "Count=9\r\nA=1\r\n", "A=1\r\nCount=10\r\n",
      [this] { SetValue("C:\\Data\\bank", "Count", "10"); }, true);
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
