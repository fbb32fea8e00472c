#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Clock.h"
#include "platform/Hooks.h"
#include "platform/WriterLock.h"
#include "tests/StoreWorld.h"

namespace fs = std::filesystem;

// What a databank is stays as it was through a rewrite; the writers' lock;
// the recovery of a databank whose rewrite stopped halfway; cache rows that
// describe only what was read.
class SharingTest : public QueueWorld {
 protected:
  mode_t ModeOf(const std::string& host_path) {
    struct stat info;
    EXPECT_EQ(::lstat(host_path.c_str(), &info), 0) << host_path;
    return info.st_mode & 07777;
  }
  // Holds the lock of `windows_path` as another program would: its own open
  // file description of the lock file.
  int HoldLock(const std::string& windows_path) {
    int fd = ::open(platform::LockFileOf(Host(windows_path)).c_str(), O_RDWR | O_CREAT, 0666);
    struct flock region {};
    region.l_type = F_WRLCK;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &region), 0);
    return fd;
  }

  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 1000.0f}, 0.01f};
  platform::ScopedClock installed_clock_{clock_};
};

TEST_F(SharingTest, ARewriteKeepsTheModeAndTheLinkAndRewritesTheTarget) {
  WriteFile("C:\\Real\\bank", "Count=9\r\nA=1\r\n");
  ::chmod(Host("C:\\Real\\bank").c_str(), 0640);
  MakeFolder("C:\\Data");
  fs::create_symlink(Host("C:\\Real\\bank"), Host("C:\\Data\\bank"));
  SetValue("C:\\Data\\bank", "Count", "10");
  EXPECT_TRUE(fs::is_symlink(Host("C:\\Data\\bank")));
  EXPECT_EQ(ReadFile("C:\\Real\\bank"), "A=1\r\nCount=10\r\n");
  EXPECT_EQ(ModeOf(Host("C:\\Real\\bank")), 0640u);
  EXPECT_EQ(Leftovers("C:\\Real\\bank"), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(Host("C:\\Temp")));
}

TEST_F(SharingTest, ASwapCopyIsNoMoreOpenThanTheDatabank) {
  WriteFile("C:\\Data\\bank", "Count=9\r\n");
  ::chmod(Host("C:\\Data\\bank").c_str(), 0600);
  host_.FailFrom(platform::FaultHost::kLink, 1, EXDEV);  // the swap folder on another volume
  mode_t swap_mode = 0;
  host_.before_call = [&](platform::FaultHost::Operation op, const std::string&) {
    if (op == platform::FaultHost::kRename && fs::exists(Host("C:\\Temp\\DSP.Data.bank.TMP")))
      swap_mode = ModeOf(Host("C:\\Temp\\DSP.Data.bank.TMP"));
  };
  SetValue("C:\\Data\\bank", "Count", "10");
  EXPECT_EQ(swap_mode, 0600u);
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=10\r\n");
}

// In a shared temporary folder another user can put anything at a swap path
// before a writer comes: nothing found there is ever followed, moved, copied
// or written, the write stops at once with an error that names it, and the
// databank and the planted thing stay as they were.
TEST_F(SharingTest, NothingPlantedAtTheSwapPathIsFollowedOrTakenForTheDatabank) {
  const std::string swap = Host("C:\\Temp\\DSP.Data.bank.TMP");
  const std::string fresh_swap = Host("C:\\Temp\\DSP.Data.fresh.TMP");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a link to another's file",
       [&](const std::string& at) { fs::create_symlink(Host("C:\\Victim\\file"), at); }},
      {"a link to nowhere", [&](const std::string& at) { fs::create_symlink(Host("C:\\Victim\\none"), at); }},
      {"a folder", [&](const std::string& at) { fs::create_directory(at); }},
      {"a FIFO", [&](const std::string& at) { ::mkfifo(at.c_str(), 0666); }},
  };
  for (bool across_volumes : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (across_volumes ? ", copy" : ", link"));
      WriteFile("C:\\Data\\bank", "Count=9\r\n");
      WriteFile("C:\\Victim\\file", "precious\r\n");
      for (const std::string& at : {swap, fresh_swap}) {
        fs::remove_all(at);
        c.plant(at);
      }
      host_.Heal();
      if (across_volumes) host_.FailFrom(platform::FaultHost::kLink, 1, EXDEV);
      for (auto [key, value] : {std::pair{"Count", "10"}, std::pair{"Count", ""}}) {
        try {
          SetValue("C:\\Data\\bank", key, value);
          ADD_FAILURE() << "written";
        } catch (const platform::Error& error) {
          EXPECT_EQ(error.operation(), "swap");
          EXPECT_EQ(error.path(), "C:\\Temp\\DSP.Data.bank.TMP");
        }
      }
      // A databank that does not exist yet: the planted name never becomes it.
      EXPECT_THROW(SetValue("C:\\Data\\fresh", "Count", "10"), platform::Error);
      EXPECT_FALSE(fs::exists(fs::symlink_status(Host("C:\\Data\\fresh"))));
      EXPECT_EQ(ReadFile("C:\\Victim\\file"), "precious\r\n");
      EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=9\r\n");
      EXPECT_TRUE(fs::exists(fs::symlink_status(swap)));
      fs::remove_all(swap);
      fs::remove_all(fresh_swap);
    }
  }
}

TEST_F(SharingTest, AFileTheUserMayNotWriteIsRefused) {
  // Root may write anything: the refusal is tried as an ordinary user.
  WriteFile("C:\\Data\\bank", "Count=9\r\n");
  WriteFile("C:\\Queue\\orders.pof", "--- a\r\nx\r\n--- b\r\ny\r\n");
  for (const char* file : {"C:\\Data\\bank", "C:\\Queue\\orders.pof"}) ::chmod(Host(file).c_str(), 0444);
  // Up to the sandbox's root only: the shared folder above it keeps its mode.
  for (std::string folder = Host("C:\\Data"); folder.size() >= root_.size();
       folder = fs::path(folder).parent_path())
    ::chmod(folder.c_str(), 0777);
  ::chmod(Host("C:\\Queue").c_str(), 0777);
  ::chmod(Host("C:\\Prog").c_str(), 0777);
  ::chmod(Host("C:\\Temp").c_str(), 0777);
  platform::InstallHost(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(9);
    int refused = 0;
    try {
      SetValue("C:\\Data\\bank", "Count", "10");
    } catch (const platform::Error& error) {
      refused += error.reason() == "permission denied" && error.path() == "C:\\Data\\bank";
    }
    try {
      std::string queue = "C:\\Queue\\orders.pof";
      File::DeleteTopEntry(queue);
    } catch (const platform::Error& error) {
      refused += error.reason() == "permission denied";
    }
    ::_exit(refused == 2 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=9\r\n");
  EXPECT_EQ(ReadFile("C:\\Queue\\orders.pof"), "--- a\r\nx\r\n--- b\r\ny\r\n");
  EXPECT_TRUE(fs::is_empty(Host("C:\\Temp")));
}

TEST_F(SharingTest, AStaleSwapFileOfAMissingDatabankBecomesTheDatabankAgain) {
  WriteFile("C:\\Temp\\DSP.Data.bank.TMP", "A=1\r\nB=2\r\n");  // the rewrite stopped after the move
  MakeFolder("C:\\Data");
  SetValue("C:\\Data\\bank", "C", "3");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "A=1\r\nB=2\r\nC=3\r\n");
  EXPECT_FALSE(Exists("C:\\Temp\\DSP.Data.bank.TMP"));
  std::vector<std::string> log = LogMessages();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] TIMEOUT. File removed."),
            log.end());
  EXPECT_NE(
      std::find(log.begin(), log.end(),
                "!!! Swap conflict [C:\\Temp\\DSP.Data.bank.TMP] stale copy restored as [C:\\Data\\bank]"),
      log.end());
}

TEST_F(SharingTest, AWriterWaitsForTheLockAndGivesUpWithAnErrorThatNamesTheDatabank) {
  WriteFile("C:\\Data\\bank", "A=1\r\n");
  int other = HoldLock("C:\\Data\\bank");
  float start = clock_.Seconds();
  try {
    SetValue("C:\\Data\\bank", "B", "2");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "lock: databank is locked by another program: C:\\Data\\bank (" + root_ + "/C/Data/bank)");
    EXPECT_EQ(error.error_number(), EAGAIN);
  }
  EXPECT_GT(clock_.Seconds() - start, platform::WriterLock::kWaitSeconds - 1);
  std::vector<std::string> log = LogMessages();
  long waiting = std::count(log.begin(), log.end(), "!!! Lock conflict [C:\\Data\\bank] Waiting...");
  EXPECT_GE(waiting, 59);
  EXPECT_LE(waiting, 61);
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "A=1\r\n");

  // Released during the wait: the write goes through.
  clock_.on_reading = [&](platform::FakeClock& clock) {
    if (other >= 0 && clock.Seconds() - start > 70) {
      ::close(other);
      other = -1;
    }
  };
  SetValue("C:\\Data\\bank", "B", "2");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "A=1\r\nB=2\r\n");
  EXPECT_FALSE(Data::Query("C:\\Data\\bank", "B").empty());
  // The lock file is hidden from the store and stays.
  EXPECT_TRUE(fs::exists(Host("C:\\Data\\.bank.lock")));
  EXPECT_FALSE(platform::FileExists("C:\\Data\\.bank.lock"));
}

TEST_F(SharingTest, QueueWritersWaitForTheLockToo) {
  MakeFolder("C:\\Queue");
  int other = HoldLock("C:\\Queue\\orders.pof");
  std::string queue = "C:\\Queue\\orders.pof";
  EXPECT_THROW(File::WriteEntry(queue, "x"), platform::Error);
  EXPECT_FALSE(Exists(queue));
  ::close(other);
  File::WriteEntry(queue, "x");
  EXPECT_EQ(File::TakeTopEntry(queue), "x\r\n");
  EXPECT_EQ(ReadFile(queue), "");
  EXPECT_EQ(File::TakeTopEntry(queue), "");
}

TEST_F(SharingTest, AQueryOfAFileThatChangesWhileItIsReadKeepsNoRow) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "Key" + std::to_string(i) + "=v\r\n";
  WriteFile("C:\\Data\\bank", lines + "Last=old\r\n");
  bool changed = false;
  host_.before_call = [&](platform::FaultHost::Operation op, const std::string& path) {
    if (op == platform::FaultHost::kRead && !changed && path.find("/C/Data/bank") != std::string::npos) {
      changed = true;  // another program writes in place, same length, while this one reads
      std::fstream file(Host("C:\\Data\\bank"), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(lines.size() + 5));
      file << "new";
    }
  };
  EXPECT_EQ(Data::Query("C:\\Data\\bank", "Last"), "new");
  host_.before_call = nullptr;
  host_.ResetCounts();
  EXPECT_EQ(Data::Query("C:\\Data\\bank", "Last"), "new");
  EXPECT_GT(host_.Calls(platform::FaultHost::kRead), 0);  // read again, not answered from a row
}

// A databank with a second name in another folder has a lock file in each:
// the writers' lock of one name does not keep out a writer through the
// other, and every writer says so. The second name that a cut-short rewrite
// leaves at the swap path is the store's own, and is no such name.
TEST_F(SharingTest, ADatabankWithAnotherNameIsWrittenWithAWarning) {
  std::vector<std::string> warnings;
  platform::InstallWarningHook([&](const std::string& text) { warnings.push_back(text); });
  MakeFolder("C:\\One");
  MakeFolder("C:\\Two");
  WriteFile("C:\\One\\db", "A=1\r\n");
  Data::Set("C:\\One\\db", "A", "2");
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // The store's own claim, left behind: no warning.
  std::filesystem::create_hard_link(Host("C:\\One\\db"), Host("C:\\Temp\\DSP.One.db.TMP"));
  Data::Set("C:\\One\\db", "A", "3");
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  std::filesystem::remove(Host("C:\\Temp\\DSP.One.db.TMP"));
  std::filesystem::create_hard_link(Host("C:\\One\\db"), Host("C:\\Two\\db"));
  Data::Set("C:\\Two\\db", "A", "4");
  WriteFile("C:\\One\\queue", "");
  std::filesystem::create_hard_link(Host("C:\\One\\queue"), Host("C:\\Two\\queue"));
  std::string queue = "C:\\Two\\queue";
  File::WriteEntry(queue, "text");
  platform::InstallWarningHook(nullptr);
  const std::string kWarned =
      " has 1 other name (a hard link): a writer through another name takes another lock, so writes made "
      "through both can be lost";
  EXPECT_EQ(warnings, (std::vector<std::string>{"C:\\Two\\db" + kWarned, "C:\\Two\\queue" + kWarned}));
  std::vector<std::string> logged = LogMessages();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "!!! Lock warning [C:\\Two\\db] C:\\Two\\db" + kWarned),
            logged.end());
}
