#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "interface/File.h"
#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/WriterLock.h"
#include "tests/RunProgram.h"
#include "tests/StoreWorld.h"

namespace fs = std::filesystem;

namespace {

// Two members of one group, and a user of no group of theirs.
constexpr uid_t kMemberA = 4101;
constexpr uid_t kMemberB = 4102;
constexpr gid_t kGroup = 4100;
constexpr uid_t kStranger = 65534;

// What a writer run in a child process saw, and its standard error.
struct Outcome {
  std::string said;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A clock whose sleeps last twice as long as asked, as a busy machine's may.
class OversleepingClock final : public platform::Clock {
 public:
  platform::Moment Now() override { return {2003, 12, 31, 0, 0, 0, 1000.0f}; }
  void Sleep(double seconds) override { elapsed_ += 2 * seconds; }
  double Elapsed() override { return elapsed_; }

 private:
  double elapsed_ = 0;
};

}  // namespace

// Writers of one databank or queue who are different users: members of one
// group, another user with a hostile temporary folder, a writer killed
// halfway. Every writer either holds the writers' lock or says that it goes
// on without it; a write whose new content is in place reports success; no
// name left in a folder blocks later writers.
class SharingUsers : public QueueWorld {
 protected:
  void SetUp() override {
    QueueWorld::SetUp();
    // The sandbox is reached by every user; what each may write is set per test.
    ::chmod(root_.c_str(), 0755);
    ::chmod(Host("C:\\").c_str(), 0755);
    ::chmod(Host("C:\\Prog").c_str(), 0777);
    ::chmod(Host("C:\\Temp").c_str(), 0777);
  }

  bool Root() const { return ::geteuid() == 0; }

  // Runs `write` in a child process, as user `uid` of the group `gid` only
  // (unchanged where `uid` is this process's own), with the umask 022; its
  // standard error is kept. `write` returns what it saw; an error of the file layer is told as
  // "error: " and its text. A child that has not ended after `seconds` is
  // killed.
  Outcome AsUser(uid_t uid, gid_t gid, const std::function<std::string()>& write, double seconds = 20) {
    std::string said_path = root_ + "/said", err_path = root_ + "/err";
    fs::remove(said_path);
    fs::remove(err_path);
    // The logs stay writable for every user.
    for (const char* log : {"C:\\Prog\\Database_IO.log", "C:\\Prog\\CFP_use.log"})
      if (Exists(log)) ::chmod(Host(log).c_str(), 0666);
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      int said_fd = ::open(said_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err_fd, 2);
      platform::InstallHost(nullptr);
      if (uid != ::geteuid() && (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
        ::_exit(9);
      ::umask(022);
      std::string said;
      try {
        said = write();
      } catch (const platform::Error& error) {
        said = std::string("error: ") + error.what();
      } catch (const std::exception& error) {
        said = std::string("exception: ") + error.what();
      }
      std::fflush(nullptr);
      ssize_t ignored = ::write(said_fd, said.data(), said.size());
      (void)ignored;
      ::_exit(0);
    }
    Outcome outcome;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        outcome.said = "(killed: still running after " + std::to_string(seconds) + " s)";
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.said = Slurp(said_path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      outcome.said += "(ended with status " + std::to_string(status) + ")";
    outcome.err = Slurp(err_path);
    return outcome;
  }

  // Holds the lock of the file at `windows_path` as another program would.
  int HoldLock(const std::string& windows_path) {
    int fd = ::open(platform::LockFileOf(Host(windows_path)).c_str(), O_RDWR);
    EXPECT_GE(fd, 0);
    struct flock region {};
    region.l_type = F_WRLCK;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &region), 0);
    return fd;
  }

  bool Logged(const std::string& log, const std::string& start) {
    std::vector<std::string> lines = LogMessages(log);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
  }

  std::vector<std::string> Names(const std::string& windows_folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host(windows_folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 1000.0f}, 0.01f};
  platform::ScopedClock installed_clock_{clock_};
};

// The writers of a databank and of a queue, for tables of cases.
struct Writer {
  const char* what;
  std::string file;                               // the file written
  std::string content;                            // what it holds before
  std::function<void(const std::string&)> write;  // adds what names its argument
  std::string log;                                // the log its lock lines go to
};

std::vector<Writer> Writers() {
  static const std::string header = "--- Entry by CFP Default on 12-31-2003 00:16:40.0\r\n";
  return {
      {"databank", "C:\\Data\\bank", "Count=9\r\n",
       [](const std::string& value) { Data::Set("C:\\Data\\bank", "B" + value, value); },
       "C:\\Prog\\Database_IO.log"},
      {"queue", "C:\\Data\\orders.pof", header + "a\r\n",
       [](const std::string& value) {
         std::string queue = "C:\\Data\\orders.pof";
         File::WriteEntry(queue, value);
       },
       "C:\\Prog\\CFP_use.log"},
  };
}

// A second member of the group may open the lock file that the first made
// (whatever the first one's umask), and so waits for the lock that a third
// program holds instead of writing past it. A lock file of the member's own
// whose bits fell behind the file's is given them by the member's next write.
TEST_F(SharingUsers, GroupMembersShareTheWritersLock) {
  if (!Root()) GTEST_SKIP() << "needs users of one group";
  for (const Writer& writer : Writers()) {
    for (mode_t left_before : {0000, 0600, 0644}) {
      std::ostringstream trace;
      trace << writer.what << ", lock file before: " << std::oct << left_before;
      SCOPED_TRACE(trace.str());
      fs::remove_all(Host("C:\\Data"));
      MakeFolder("C:\\Data");
      ::chmod(Host("C:\\Data").c_str(), 0777);
      WriteFile(writer.file, writer.content);
      ASSERT_EQ(::chown(Host(writer.file).c_str(), kMemberA, kGroup), 0);
      ::chmod(Host(writer.file).c_str(), 0664);
      std::string lock = platform::LockFileOf(Host(writer.file));
      if (left_before != 0) {
        ::close(::open(lock.c_str(), O_RDWR | O_CREAT, left_before));
        ::chmod(lock.c_str(), left_before);
        ASSERT_EQ(::chown(lock.c_str(), kMemberA, kMemberA), 0);
      }
      Outcome first = AsUser(kMemberA, kGroup, [&] {
        writer.write("1");
        return std::string("written");
      });
      EXPECT_EQ(first.said, "written");
      struct stat facts {};
      ASSERT_EQ(::lstat(lock.c_str(), &facts), 0);
      EXPECT_EQ(facts.st_mode & 07777, 0664u);
      EXPECT_EQ(facts.st_gid, kGroup);
      std::string after_first = ReadFile(writer.file);

      int held = HoldLock(writer.file);
      Outcome second = AsUser(kMemberB, kGroup, [&] {
        writer.write("2");
        return std::string("written");
      });
      ::close(held);
      EXPECT_EQ(second.said, std::string("error: lock: ") + writer.what + " is locked by another program: " +
                                 writer.file + " (" + Host(writer.file) + ")");
      EXPECT_EQ(ReadFile(writer.file), after_first);
    }
  }
}

// A lock file that stands but cannot serve (another user's that this one may
// not open, a folder, a link, a FIFO) stops every writer with an error that
// names the lock file and says why: none writes without the lock.
TEST_F(SharingUsers, ALockFileThatCannotServeStopsTheWriterWithAnErrorNamingIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
    bool another_user;  // the writer is not the lock file's owner
    const char* reason;
  } cases[] = {
      {"another user's 0600 lock file",
       [](const std::string& at) {
         ::close(::open(at.c_str(), O_RDWR | O_CREAT, 0600));
         ::chmod(at.c_str(), 0600);
       },
       true, "permission denied: the lock file cannot be opened for writing"},
      {"a folder", [](const std::string& at) { fs::create_directories(at + "/inside"); }, false,
       "the lock file is a folder"},
      {"a link", [this](const std::string& at) { fs::create_symlink(Host("C:\\Victim\\file"), at); }, false,
       "the lock file is a symbolic link, which is never followed"},
      {"a FIFO", [](const std::string& at) { ::mkfifo(at.c_str(), 0666); }, false,
       "the lock file is not a regular file"},
  };
  for (const Writer& writer : Writers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(writer.what) + ", " + c.what);
      if (c.another_user && !Root()) continue;
      fs::remove_all(Host("C:\\Data"));
      MakeFolder("C:\\Data");
      ::chmod(Host("C:\\Data").c_str(), 0777);
      WriteFile("C:\\Victim\\file", "precious\r\n");
      WriteFile(writer.file, writer.content);
      ::chmod(Host(writer.file).c_str(), 0666);
      std::string lock = platform::LockFileOf(Host(writer.file));
      c.plant(lock);
      Outcome outcome =
          AsUser(c.another_user ? kStranger : ::geteuid(), c.another_user ? kStranger : ::getegid(), [&] {
            try {
              writer.write("2");
              return std::string("written");
            } catch (const platform::Error& error) {
              return error.operation() + " | " + error.path() + " | " + error.reason();
            }
          });
      std::string lock_windows =
          writer.file.substr(0, writer.file.rfind('\\') + 1) + "." + lock.substr(lock.rfind("/.") + 2);
      EXPECT_EQ(outcome.said, "lock | " + lock_windows + " | " + c.reason);
      EXPECT_EQ(ReadFile(writer.file), writer.content);
      EXPECT_EQ(ReadFile("C:\\Victim\\file"), "precious\r\n");
    }
  }
}

// Where no lock file can be made (a folder this user may not write, but a
// file in it that the user may), the write goes on without the lock and says
// so: in the log and through the warning hook (standard error without one).
TEST_F(SharingUsers, WhereNoLockFileCanBeMadeTheWriteGoesOnAndSaysSo) {
  if (!Root()) GTEST_SKIP() << "root may make a lock file anywhere; needs an ordinary user";
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.what);
    fs::remove_all(Host("C:\\Data"));
    WriteFile(writer.file, writer.content);
    ::chmod(Host(writer.file).c_str(), 0666);
    ::chmod(Host("C:\\Data").c_str(), 0755);
    Outcome outcome = AsUser(kStranger, kStranger, [&] {
      writer.write("2");
      return std::string("written");
    });
    EXPECT_EQ(outcome.said, "written");
    EXPECT_TRUE(ReadFile(writer.file).starts_with(writer.content)) << ReadFile(writer.file);
    EXPECT_TRUE(ReadFile(writer.file).ends_with("2\r\n")) << ReadFile(writer.file);
    EXPECT_FALSE(fs::exists(fs::symlink_status(platform::LockFileOf(Host(writer.file)))));
    EXPECT_TRUE(
        Logged(writer.log, "!!! Lock warning [" + writer.file +
                               "] no lock file can be made in the folder C:\\Data (permission denied)"))
        << testing::PrintToString(LogMessages(writer.log));
    EXPECT_NE(outcome.err.find("warning: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(writer.file + " without the writers' lock"), std::string::npos) << outcome.err;
  }
}

// Member A's databank C:\Data\bank, in a shared temporary folder (sticky, as
// /tmp) C:\Temp.
class StickyTemp : public SharingUsers {
 protected:
  void SetUp() override {
    SharingUsers::SetUp();
    if (!Root()) GTEST_SKIP() << "needs users of one group";
    ::chmod(Host("C:\\Temp").c_str(), 01777);
    MakeFolder("C:\\Data");
    ::chmod(Host("C:\\Data").c_str(), 0777);
    WriteFile("C:\\Data\\bank", "Count=9\r\nA=1\r\n");
    ASSERT_EQ(::chown(Host("C:\\Data\\bank").c_str(), kMemberA, kGroup), 0);
    ::chmod(Host("C:\\Data\\bank").c_str(), 0664);
  }

  // What member B's three rewrites of the databank said, each "written" or
  // the error, and " after a wait" where one waited for the swap path.
  std::string RewritesByMemberB() {
    return AsUser(kMemberB, kGroup,
                  [&] {
                    std::string said;
                    for (auto [key, value] :
                         {std::pair{"Count", "10"}, std::pair{"A", ""}, std::pair{"Count", "1000"}}) {
                      double start = platform::CurrentClock().Elapsed();
                      try {
                        Data::Set("C:\\Data\\bank", key, value);
                        said += "written";
                      } catch (const platform::Error& error) {
                        said += error.what();
                      }
                      if (platform::CurrentClock().Elapsed() - start > 5) said += " after a wait";
                      said += "; ";
                    }
                    return said;
                  })
        .said;
  }

  const std::string swap_ = "C:\\Temp\\DSP.Data.bank.TMP";
};

// A member of the group rewrites another member's databank while the
// temporary folder is shared: each rewrite reports its success and leaves no
// name that only the other member could remove, so the next goes through at
// once.
TEST_F(StickyTemp, RewritesOfAnotherMembersDatabankSucceedAndLeaveNothing) {
  EXPECT_EQ(RewritesByMemberB(), "written; written; written; ");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=1000\r\n");
  EXPECT_EQ(Names("C:\\Temp"), std::vector<std::string>{});
  EXPECT_EQ(Leftovers("C:\\Data\\bank"), std::vector<std::string>{});
}

// Member A's writer was killed halfway and left a second name of A's
// databank at the swap path, which member B may not remove. B's rewrite
// takes it over at once, succeeds and logs the name it could not remove; B's
// later rewrites are not blocked by that name either.
TEST_F(StickyTemp, AKilledMembersSwapLinkBlocksNoRewrite) {
  ASSERT_EQ(::link(Host("C:\\Data\\bank").c_str(), Host(swap_).c_str()), 0);
  EXPECT_EQ(RewritesByMemberB(), "written; written; written; ");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=1000\r\n");
  EXPECT_TRUE(
      Logged("C:\\Prog\\Database_IO.log", "!!! Swap conflict [" + swap_ + "] left behind: permission denied"))
      << testing::PrintToString(LogMessages());
}

// The queue's swap names of counter 1 are all taken by what is no file (a
// link to nowhere, a FIFO, a folder): taking or deleting the top entry passes
// them over for a free name instead of trying them for ever with the
// queue's lock held.
TEST_F(SharingUsers, QueueSwapNamesTakenByWhatIsNoFileArePassedOver) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"links to nowhere",
       [](const std::string& at) { ASSERT_EQ(::symlink("/nowhere/at/all", at.c_str()), 0); }},
      {"FIFOs", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"folders", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0777), 0); }},
  };
  const std::string header = "--- Entry by CFP Default on 12-31-2003 00:16:40.0\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Host("C:\\Temp"));
    MakeFolder("C:\\Temp");
    std::vector<std::string> planted;
    for (unsigned drawn = 0; drawn <= 0xFFF; ++drawn) {
      char name[64];
      std::snprintf(name, sizeof name, "CFP.orders.pof.1.%X.TMP", drawn);
      planted.push_back(Host("C:\\Temp\\") + name);
      c.plant(planted.back());
    }
    WriteFile("C:\\Queue\\orders.pof", header + "a\r\n" + header + "b\r\n" + header + "c\r\n");
    Outcome outcome = AsUser(
        ::geteuid(), ::getegid(),
        [] {
          std::string queue = "C:\\Queue\\orders.pof";
          File::DeleteTopEntry(queue);
          return File::TakeTopEntry(queue);
        },
        10);
    EXPECT_EQ(outcome.said, "b\r\n");
    EXPECT_EQ(ReadFile("C:\\Queue\\orders.pof"), header + "c\r\n");
    EXPECT_EQ(Names("C:\\Temp").size(), 4096u);
    // One by one: a recursive removal of thousands of folders is slow.
    for (const std::string& at : planted) ::remove(at.c_str());
  }
}

// What a killed writer leaves never blocks a rewrite nor piles up: an object
// at the new file's name is passed by, a second name of the databank at the
// swap path is taken over without the swap wait, and a kept stale name that
// is only the databank itself makes room for the swap file kept now.
TEST_F(SharingUsers, WhatAKilledWriterLeftNeverBlocksARewriteNorPilesUp) {
  const std::string swap = "C:\\Temp\\DSP.Data.bank.TMP";
  struct Case {
    const char* what;
    std::function<void()> leave;
    std::vector<std::string> temp_after;  // names in C:\Temp after the rewrite
    bool waits;                           // whether the rewrite waits for the swap path
  } cases[] = {
      {"a folder at .bank.new", [this] { MakeFolder("C:\\Data\\.bank.new\\inside"); }, {}, false},
      {"a second name of the databank at the swap path",
       [&] { fs::create_hard_link(Host("C:\\Data\\bank"), Host(swap)); },
       {},
       false},
      {"the old content at the swap path and a stale name that is the databank",
       [&] {
         WriteFile(swap, "Count=8\r\nA=1\r\n");
         fs::create_hard_link(Host("C:\\Data\\bank"), Host(swap + ".stale"));
       },
       {"DSP.Data.bank.TMP.stale"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Host("C:\\Data"));
    fs::remove_all(Host("C:\\Temp"));
    MakeFolder("C:\\Temp");
    WriteFile("C:\\Data\\bank", "Count=9\r\nA=1\r\n");
    c.leave();
    double start = clock_.Elapsed();
    EXPECT_NO_THROW(SetValue("C:\\Data\\bank", "Count", "10"));
    EXPECT_EQ(clock_.Elapsed() - start > 5, c.waits);
    EXPECT_EQ(ReadFile("C:\\Data\\bank"), "A=1\r\nCount=10\r\n");
    EXPECT_EQ(Names("C:\\Temp"), c.temp_after);
    if (!c.temp_after.empty()) {
      EXPECT_EQ(ReadFile("C:\\Temp\\" + c.temp_after[0]), "Count=8\r\nA=1\r\n");
    }
    // A second rewrite finds nothing in its way.
    start = clock_.Elapsed();
    EXPECT_NO_THROW(SetValue("C:\\Data\\bank", "A", ""));
    EXPECT_LT(clock_.Elapsed() - start, 5);
    EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=10\r\n");
    std::vector<std::string> leftovers = Leftovers("C:\\Data\\bank");
    leftovers.erase(std::remove(leftovers.begin(), leftovers.end(), ".bank.new"), leftovers.end());
    EXPECT_EQ(leftovers, std::vector<std::string>{});
  }
}

// The writers' lock gives up after its wait as time counts it, however long
// each of its sleeps really lasts.
TEST_F(SharingUsers, TheLockWaitCountsTimeNotSleeps) {
  OversleepingClock oversleeping;
  platform::ScopedClock installed{oversleeping};
  WriteFile("C:\\Data\\bank", "A=1\r\n");
  Data::Set("C:\\Data\\bank", "B", "2");  // makes the lock file
  int held = HoldLock("C:\\Data\\bank");
  EXPECT_THROW(Data::Set("C:\\Data\\bank", "C", "3"), platform::Error);
  ::close(held);
  EXPECT_GE(oversleeping.Elapsed(), platform::WriterLock::kWaitSeconds);
  EXPECT_LT(oversleeping.Elapsed(), platform::WriterLock::kWaitSeconds + 1);
}

// A folder on a FUSE file system (a bind mount through bindfs): the lock
// taken there does not keep out writers on other mounts of the same files,
// so each write says so, in the log and through the warning hook.
TEST_F(SharingUsers, AWriteOnAFuseFileSystemSaysThatTheLockStaysWithinTheMount) {
  const std::string bindfs = "/usr/bin/bindfs";
  if (!fs::exists(bindfs)) GTEST_SKIP() << "bindfs is not installed";
  MakeFolder("C:\\Shared");
  MakeFolder("C:\\Data");
  ProgramResult mounted = RunProgram(bindfs, {Host("C:\\Shared"), Host("C:\\Data")});
  if (mounted.status != 0) GTEST_SKIP() << "cannot mount through FUSE here: " << mounted.err;
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (::umount2(at.c_str(), MNT_DETACH) != 0) RunProgram("/usr/bin/fusermount", {"-u", at});
    }
  } unmount{Host("C:\\Data")};
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.what);
    WriteFile(writer.file, writer.content);
    Outcome outcome = AsUser(::geteuid(), ::getegid(), [&] {
      writer.write("2");
      return std::string("written");
    });
    EXPECT_EQ(outcome.said, "written");
    EXPECT_TRUE(ReadFile(writer.file).ends_with("2\r\n")) << ReadFile(writer.file);
    std::vector<std::string> log = LogMessages(writer.log);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.starts_with("!!! Lock warning [" + writer.file + "] the folder ") &&
             line.find("is on a FUSE file system") != std::string::npos;
    })) << testing::PrintToString(log);
    EXPECT_NE(outcome.err.find("warning: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("FUSE"), std::string::npos) << outcome.err;
  }
}
