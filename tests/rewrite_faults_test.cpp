#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "databank/Health.h"
#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/WriterLock.h"
#include "tests/StoreWorld.h"

// Every write of the store and of the queues leaves its file with the old
// content or the new one, byte for byte, whatever single host operation
// fails: the open, read, write, sync, link, rename, truncate, chmod, chown,
// delete or the lock.
class RewriteFaults : public QueueWorld {
 protected:
  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 86398.5f}};
  platform::ScopedClock installed_clock_{clock_};
};

TEST_F(RewriteFaults, EveryWayOfSet) {
  const std::string db = "C:\\Data\\bank";
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string after;
    const char* key;
    const char* value;
  } cases[] = {
      {"standard method", "Count=9\r\nA=1\r\n\r\nB=2\r\n", "A=1\r\nB=2\r\nCount=10\r\n", "Count", "10"},
      {"removal", "Count=9\r\nA=1\r\n", "A=1\r\n", "Count", ""},
      {"append", "A=1\r\n", "A=1\r\nB=2\r\n", "B", "2"},
      {"append to a last line without its end", "A=1", "A=1\r\nB=2\r\n", "B", "2"},
      {"append creating the databank", std::nullopt, "B=2\r\n", "B", "2"},
      {"in place", "Count=12\r\nA=1\r\n", "Count=13\r\nA=1\r\n", "Count", "13"},
      {"in place, padded", "Mode=OFFLINE\r\n", "Mode=ONLINE \r\n", "Mode", "ONLINE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckEveryFault(db, c.before, c.after, [&] { SetValue(db, c.key, c.value); });
  }
}

TEST_F(RewriteFaults, SwapFolderOnAnotherFileSystem) {
  CheckEveryFault(
      "C:\\Data\\bank", "Count=9\r\nA=1\r\n", "A=1\r\nCount=10\r\n",
      [this] { SetValue("C:\\Data\\bank", "Count", "10"); }, "DSP.");
}

TEST_F(RewriteFaults, SerialListsAndRecordFlags) {
  const std::string db = "C:\\Data\\db";
  CheckEveryFault(db, "Slot1=a\r\n", "Slot1=a\r\nSlot2=b\r\n", [&] { Data::AppendSerial(db, "Slot", "b"); });
  CheckEveryFault(db, "Slot1=a\r\nSlot2=b\r\n", "Slot1=a\r\n", [&] { Data::RemoveAllSerials(db, "Slot2"); });
  CheckEveryFault(db, "TDS = 1\r\nA=1\r\n", "TDS = 1\r\nA=1\r\nINTERNAL FLAG=EXISTS!\r\n",
                  [&] { Data::AddTdsRecord(db); });
  CheckEveryFault(db, std::nullopt, "INTERNAL FLAG = EXISTS!\r\nTDS = 23:59:58 12-31-2003\r\n",
                  [&] { Data::AddTdsRecord(db); });
  CheckEveryFault(db, "A=1\r\n", std::nullopt, [&] { Data::DeleteDatabank(db); });
  CheckEveryFault(db, "a=1\nb=2\r\n", "a=1\r\nb=2\r\n", [&] { Data::FixLineEnds(db); });
  CheckEveryFault(db, "b = 2\r\nA=1\r\n", "A=1\r\nb = 2\r\n", [&] {
    Data::ReplaceDatabank(db, [] { return std::optional<std::string>("A=1\r\nb = 2\r\n"); });
  });
}

// Operations made of several entry writes leave the old content or the new
// one whatever single host call fails: never the first write without the
// second (a value twice and another gone, a gap that hides the list's end,
// one record of two).
TEST_F(RewriteFaults, CompositeWritesOfSerialListsAndRecordFlags) {
  const std::string db = "C:\\Data\\db";
  const std::string list = "Other=x\r\nL1=a\r\nL2=b\r\nL3=c\r\nL4=d\r\n";
  CheckEveryFault(db, list, "Other=x\r\nL1=a\r\nL2=d\r\nL3=c\r\n", [&] { Data::RemoveSerial(db, "L", "b"); });
  CheckEveryFault(db, list, "Other=x\r\nL1=a\r\nL2=b\r\nL3=c\r\n", [&] { Data::RemoveSerial(db, "L", "d"); });
  CheckEveryFault(db, "L1 = a\r\nL2=longer\r\n", "L1=longer\r\n", [&] { Data::RemoveSerial(db, "L", "a"); });
  CheckEveryFault(db, list, "Other=x\r\nL1=a\r\nL3=c\r\nL4=d\r\nL2=z\r\n",
                  [&] { Data::SimpleAddSerial(db, "L", "z", 2); });
  CheckEveryFault(db, std::nullopt, "L2=z\r\n", [&] { Data::SimpleAddSerial(db, "L", "z", 2); });
  CheckEveryFault(db, list, "Other=x\r\nL1=a\r\nL3=longer\r\nL5=e\r\n", [&] {
    Data::ApplyBatch(db, {{"L2", ""}, {"L3", "longer"}, {"L4", ""}, {"L5", "e"}}, {{"L1", "a"}});
  });
  CheckEveryFault(db, "A=1\r\n", "A=2\r\n", [&] { Data::SetIf(db, "A", "1", "2"); });
  // The TDS record holds the file's modification time: the same in every run.
  const auto modified = std::filesystem::file_time_type::clock::now() - std::chrono::hours(50);
  WriteFile(db, "A=1\r\n");
  std::filesystem::last_write_time(Host(db), modified);
  const std::string tds = platform::ModifiedText(db);
  CheckEveryFault(db, "A=1\r\n", "A=1\r\nTDS=" + tds + "\r\nINTERNAL FLAG=EXISTS!\r\n", [&] {
    std::filesystem::last_write_time(Host(db), modified);
    Data::AddTdsRecord(db);
  });
}

TEST_F(RewriteFaults, QueueWrites) {
  const std::string queue = "C:\\Queue\\orders.pof";
  const std::string header = "--- Entry by CFP Default on 12-31-2003 23:59:58.5\r\n";
  std::string two = header + "a\r\n" + header + "b\r\n";
  std::string path = queue;
  CheckEveryFault(queue, header + "a\r\n", two, [&] { File::WriteEntry(path, "b"); });
  CheckEveryFault(queue, std::nullopt, header + "a\r\n", [&] { File::WriteEntry(path, "a"); });
  CheckEveryFault(queue, two, header + "b\r\n", [&] { File::DeleteTopEntry(path); });
  CheckEveryFault(queue, two, header + "b\r\n", [&] { File::TakeTopEntry(path); });
  CheckEveryFault(
      queue, two, header + "b\r\n", [&] { File::DeleteTopEntry(path); }, "CFP.");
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

// A replacement that the host refuses because another program holds the file
// open without letting it be replaced (Windows' sharing violation, EBUSY) is
// tried again for as long as the writers' lock waits; then the write fails
// naming the file, and the old content stays.
TEST_F(RewriteFaults, AReplacementRefusedAsInUseIsTriedAgainForTheLocksWait) {
  const std::string db = "C:\\Data\\db";
  WriteFile(db, "A=1\r\nB=2\r\n");
  host_.FailNth(platform::FaultHost::kRename, 1, EBUSY, ".db.new");
  host_.FailNth(platform::FaultHost::kRename, 2, EBUSY, ".db.new");
  double start = clock_.Elapsed();
  EXPECT_NO_THROW(Data::RemoveEntry(db, "A"));
  EXPECT_EQ(ReadFile(db), "B=2\r\n");
  EXPECT_GT(clock_.Elapsed(), start);
  EXPECT_LT(clock_.Elapsed() - start, 1);
  host_.Heal();

  WriteFile(db, "A=1\r\nB=2\r\n");
  Data::ClearCaches();
  host_.FailFrom(platform::FaultHost::kRename, 1, EBUSY, ".db.new");
  start = clock_.Elapsed();
  try {
    Data::RemoveEntry(db, "A");
    ADD_FAILURE() << "the write went on";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.error_number(), EBUSY);
    EXPECT_NE(std::string(error.what()).find("rename: in use by another program: C:\\Data\\db"),
              std::string::npos)
        << error.what();
  }
  host_.Heal();
  EXPECT_GE(clock_.Elapsed() - start, platform::WriterLock::kWaitSeconds);
  EXPECT_EQ(ReadFile(db), "A=1\r\nB=2\r\n");
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\Data\\.db.new")));
}

// Once the rename has put the new content in place, a folder sync that fails
// is no failed write: the write is reported done, with a warning; a folder
// that cannot be synced at all is passed over in silence.
TEST_F(RewriteFaults, AFolderSyncThatFailsAfterTheRenameIsAWarning) {
  const std::string db = Host("C:\\Data\\db");
  std::vector<std::string> synced;
  host_.before_call = [&](platform::FaultHost::Operation operation, const std::string& path) {
    if (operation == platform::FaultHost::kSync) synced.push_back(path);
  };
  WriteFile("C:\\Data\\db", "A=1\r\nB=2\r\n");
  Data::RemoveEntry("C:\\Data\\db", "A");  // a rewrite, through a rename
  host_.before_call = nullptr;
  auto folder = std::find_if(synced.begin(), synced.end(),
                             [&](const std::string& path) { return db.rfind(path + "/", 0) == 0; });
  ASSERT_NE(folder, synced.end());
  int nth = static_cast<int>(folder - synced.begin()) + 1;

  std::vector<std::string> warnings;
  platform::InstallWarningHook([&](const std::string& text) { warnings.push_back(text); });
  for (int error : {EIO, EINVAL}) {
    SCOPED_TRACE(error);
    WriteFile("C:\\Data\\db", "A=1\r\nB=2\r\n");
    Data::ClearCaches();
    host_.FailNth(platform::FaultHost::kSync, nth, error);
    EXPECT_NO_THROW(Data::RemoveEntry("C:\\Data\\db", "A"));
    host_.Heal();
    EXPECT_EQ(ReadFile("C:\\Data\\db"), "B=2\r\n");
  }
  platform::InstallWarningHook(nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("was not synced after its new content was put in place"), std::string::npos)
      << warnings[0];
}

// What a writer refuses it refuses before it writes, whatever host call
// fails on the way there: the file keeps its bytes, nothing is left beside
// it or in the temporary folder, and the error is a refusal or the fault.
TEST_F(RewriteFaults, RefusalsWriteNothingWhereverTheHostFails) {
  using platform::FaultHost;
  const std::string db = "C:\\Data\\bank", queue = "C:\\Queue\\orders.pof";
  const std::string header = "--- Entry by CFP Default on 12-31-2003 23:59:58.5\r\n";
  struct Case {
    const char* what;
    std::string path;
    std::string before;
    std::function<void()> refused;
  };
  std::string queue_path = queue;
  const Case cases[] = {
      {"a batch with a key that holds \"=\"", db, "A=1\r\n",
       [&] {
         Data::ApplyBatch(db, {{"B", "2"}, {"a=b", "3"}});
       }},
      {"a batch with a value that holds a CR", db, "A=1\r\n",
       [&] {
         Data::ApplyBatch(db, {{"B", "2\r3"}});
       }},
      {"a queue text that would forge an entry", queue, header + "a\r\n",
       [&] { File::WriteEntry(queue_path, "b\r\n---c"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto op : {FaultHost::kOpen, FaultHost::kRead, FaultHost::kWrite, FaultHost::kSync,
                    FaultHost::kRename, FaultHost::kRemove, FaultHost::kLink, FaultHost::kLock}) {
      // Every call of the operation that the refusal makes, failed in turn,
      // and one more than it makes.
      WriteFile(c.path, c.before);
      host_.Heal();
      host_.ResetCounts();
      EXPECT_THROW(c.refused(), platform::Error);
      int calls = host_.Calls(op);
      for (int n = 1; n <= 2 * (calls + 1); ++n) {
        // A fault of the Nth call alone, then of every call from the Nth on.
        bool lasting = n > calls + 1;
        int nth = lasting ? n - calls - 1 : n;
        SCOPED_TRACE("operation " + std::to_string(op) + (lasting ? ", from call " : ", call ") +
                     std::to_string(nth));
        WriteFile(c.path, c.before);
        Data::ClearCaches();
        host_.Heal();
        if (lasting)
          host_.FailFrom(op, nth, ENOSPC);
        else
          host_.FailNth(op, nth, ENOSPC);
        EXPECT_THROW(c.refused(), platform::Error);
        host_.Heal();
        EXPECT_EQ(ReadFile(c.path), c.before);
        EXPECT_EQ(Leftovers(c.path), std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\Temp")));
      }
    }
  }
}
