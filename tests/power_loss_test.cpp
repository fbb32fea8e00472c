#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

#include "databank/Health.h"
#include "explorer/ReSave.h"
#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/PowerLoss.h"
#include "platform/Text.h"
#include "tests/Sandbox.h"
#include "tests/StoreWorld.h"

// A machine that loses its power in the middle of a write keeps the old
// content of the databank or queue, or the new, never a part. Each write
// runs from the same starting files with the power cut at its 1st host
// call, its 2nd, ... until it completes without reaching the cut, and once
// more with the power cut right after it returned (what it wrote must have
// lasted). After each, power comes back as the FaultHost's power-loss model
// says (platform/PowerLoss.h: what was not synced is lost, names whose folder
// was not synced vanish or come back), and a fresh start of the program
// must find:
//   - the file holding exactly its old bytes or exactly its new ones (or
//     missing, where that is the old or the new state);
//   - every other file and folder of the start, and no other but the
//     file's hidden lock file and a hidden ".name.new" beside it: both are
//     harmless, as the next write shows (no swap file: a peer would wait
//     for it and set it aside);
//   - a Query (for a queue, its top entry) answering as the state it holds;
//   - the next write (a rewrite, which clears a ".name.new") succeeding and
//     leaving the right bytes and nothing else.
class PowerLoss : public QueueWorld {
 protected:
  enum class Kind { kDatabank, kQueue };
  // The table's parts, each swept by a test of its own.
  enum class Group { kSet, kSerialsAndFlags, kWholeRewrites, kQueues, kRefusals };

  struct Case {
    const char* what;
    Kind kind;
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::function<void(std::string path)> write;
    // For a databank, the key a later Query asks for and its answers in the
    // old state and in the new; for a queue, the top entry.
    const char* key;
    std::string old_answer;
    std::string new_answer;
    // Two writes under one lock at present (README: "Operations that consist
    // of several writes"), to become one replacement: the expectation is
    // the same, and a crash between the writes breaks it.
    bool composite = false;
    // A write that refuses what it was given: it raises without a crash,
    // and the old state is the new.
    bool refused = false;
  };

  struct Tally {
    long points = 0;  // the runs: each crash call, and the cut after the end
    long old_states = 0;
    long new_states = 0;
    std::vector<std::string> faults;
  };

  static std::string PathOf(Kind kind) {
    return kind == Kind::kDatabank ? "C:\\Data\\bank" : "C:\\Queue\\orders.pof";
  }

  static std::string Shown(const std::optional<std::string>& content) {
    if (!content) return "(no file)";
    std::string shown;
    for (char c : content->substr(0, 200))
      shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    if (content->size() > 200) shown += "... (" + std::to_string(content->size()) + " bytes)";
    return shown;
  }

  // The program as at its start, with the settings of the test world.
  void Restart() {
    Sandbox::ResetModules();
    Data::State().tempdir = "C:\\Temp";
    Data::State().runpath = "C:\\Prog";
    Logs::RotateIoLog(false);
    File::State().tempdir = "C:\\Temp";
    Logs::RotateCfpLog(false);
  }

  // Every file and folder below the root, as paths relative to it.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
      paths.insert(std::filesystem::relative(entry.path(), root_).string());
    return paths;
  }

  std::optional<std::string> Content(const std::string& path) const {
    if (!Exists(path)) return std::nullopt;
    return ReadFile(path);
  }

  // The starting files: a world of nothing but the program's folders, the
  // file's folder and the file (with a fixed modification time, which
  // AddTdsRecord writes).
  void Prepare(Kind kind, const std::optional<std::string>& before) {
    std::string path = PathOf(kind);
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
    MakeFolder("C:\\Prog");
    MakeFolder("C:\\Temp");
    MakeFolder(path.substr(0, path.find_last_of('\\')));
    if (before) {
      WriteFile(path, *before);
      struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, Host(path).c_str(), times, 0), 0);
    }
    Restart();
  }

  std::string Read(const Case& c) {
    std::string path = PathOf(c.kind);
    if (c.kind == Kind::kDatabank) return Data::Query(path, c.key);
    if (!Exists(path)) return "";
    return File::ReadTopEntry(path);
  }

  static std::string WithoutTopEntry(const std::string& queue) {
    size_t second = queue.find("\r\n---", queue.find("---") + 3);
    return second == std::string::npos ? "" : queue.substr(second + 2);
  }

  // The next write of a program after the power came back, and what it must
  // leave of `content`: for a databank the removal of a key that is not
  // there, a rewrite that keeps every line; for a queue an entry written and
  // the top entry deleted, whose rewrite also keeps the rest.
  std::optional<std::string> NextWrite(Kind kind, const std::optional<std::string>& content) {
    std::string path = PathOf(kind);
    if (kind == Kind::kDatabank) {
      Data::RemoveEntry(path, "Zz");
      if (!content || content->empty() || content->ends_with("\r\n")) return content;
      return *content + "\r\n";
    }
    File::WriteEntry(path, "next");
    File::DeleteTopEntry(path);
    return WithoutTopEntry(content.value_or("") + kHeader + "next\r\n");
  }

  // What is wrong after the power came back, if anything.
  std::vector<std::string> Check(const Case& c, const std::set<std::string>& start, bool cut, Tally& tally) {
    std::vector<std::string> faults;
    std::string path = PathOf(c.kind);
    std::optional<std::string> content = Content(path);
    bool old_state = content == c.before;
    bool new_state = content == c.after;
    if (!old_state && !new_state)
      faults.push_back("left neither the old nor the new content: " + Shown(content));
    if (!cut && !new_state) faults.push_back("returned, yet lost its write: " + Shown(content));
    tally.old_states += old_state ? 1 : 0;
    tally.new_states += new_state && !old_state ? 1 : 0;

    std::string relative = std::filesystem::relative(Host(path), root_).string();
    std::string folder = relative.substr(0, relative.find_last_of('/') + 1);
    std::string name = relative.substr(relative.find_last_of('/') + 1);
    std::string lock = folder + "." + platform::Lower(name) + ".lock";
    std::string beside = folder + "." + platform::Lower(name) + ".new";
    bool clean = true;
    std::set<std::string> now = Tree();
    for (const std::string& found : now) {
      if (start.count(found) || found == relative || found == lock || found == beside) continue;
      faults.push_back("left " + found);
      clean = false;
    }
    for (const std::string& was : start)
      if (was != relative && !now.count(was)) faults.push_back("lost " + was);
    if (old_state || new_state) {
      std::string answer = Read(c);
      const std::string& expected = old_state ? c.old_answer : c.new_answer;
      if (answer != expected)
        faults.push_back("a reader then gets " + Shown(answer) + " instead of " + Shown(expected));
    }
    // A file that is still there would make the next writer wait for it.
    if (!clean) return faults;
    try {
      std::optional<std::string> expected = NextWrite(c.kind, content);
      if (Content(path) != expected)
        faults.push_back("the next write left " + Shown(Content(path)) + " instead of " + Shown(expected));
    } catch (const platform::Error& error) {
      faults.push_back(std::string("the next write failed: ") + error.what());
    }
    // The program's logs (not synced, so a crash takes them back) are
    // written from the reads on.
    for (const std::string& found : Tree())
      if (!start.count(found) && found != relative && found != lock && !found.starts_with("C/Prog/"))
        faults.push_back("after the next write, left " + found);
    return faults;
  }

  Tally Sweep(const Case& c) {
    Tally tally;
    for (long n = 1;; ++n) {
      Prepare(c.kind, c.before);
      std::set<std::string> start = Tree();
      host_.CutPowerAt(root_, n);
      std::string failure;
      bool thrown = false;
      try {
        c.write(PathOf(c.kind));
      } catch (const platform::PowerCut&) {
        thrown = true;
      } catch (const platform::Error& error) {
        failure = error.what();
      }
      const platform::PowerLossHost& model = *host_.power_loss();
      bool cut = model.cut();
      std::string crash = !cut ? std::string("the end")
                               : "call " + std::to_string(model.calls()) + " (" + model.cut_call() + ")" +
                                     (thrown ? "" : ", the write ending in its cleanup with: " + failure);
      host_.RestorePower();
      Restart();
      ++tally.points;
      std::vector<std::string> faults = Check(c, start, cut, tally);
      if (!cut && !failure.empty() && !c.refused) faults.push_back("failed without a crash: " + failure);
      if (!cut && failure.empty() && c.refused) faults.push_back("was not refused");
      for (const std::string& fault : faults) tally.faults.push_back("power cut at " + crash + ": " + fault);
      if (!cut) break;
      if (n > 5000) {
        ADD_FAILURE() << c.what << ": no end after 5000 calls";
        break;
      }
    }
    return tally;
  }

  // Sweeps the cases of the table's `groups` whose `composite` flag is
  // `composite`.
  void SweepTable(std::initializer_list<Group> groups, bool composite) {
    for (Group group : groups) {
      for (const Case& c : Cases(group)) {
        if (c.composite != composite) continue;
        Tally tally = Sweep(c);
        std::cout << "[ PowerLoss ] " << c.what << ": " << tally.points << " crash points, "
                  << tally.old_states << " left the old state, " << tally.new_states << " the new, "
                  << tally.faults.size() << " faults\n";
        std::string listed;
        for (size_t i = 0; i < tally.faults.size() && i < 12; ++i) listed += "\n  " + tally.faults[i];
        if (tally.faults.size() > 12)
          listed += "\n  ... " + std::to_string(tally.faults.size() - 12) + " more";
        EXPECT_TRUE(tally.faults.empty()) << c.what << (c.composite ? " (composite)" : "") << ":" << listed;
        // The sweep reached both ends: a run that left the old state and one
        // that left the new, unless they are one.
        if (c.before != c.after) {
          EXPECT_GT(tally.old_states, 0) << c.what;
          EXPECT_GT(tally.new_states, 0) << c.what;
        }
      }
    }
  }

  std::vector<Case> Cases(Group group) {
    using Data::Set;
    std::string big;
    for (int i = 0; i < 6000; ++i)
      big += "Key" + std::to_string(i) + "=value of line " + std::to_string(i) + "\r\n";
    std::string two = kHeader + "a\r\n" + kHeader + "b\r\n";
    std::string start_time = StartTimeText();
    switch (group) {
      case Group::kSet:
        return {
            // Set, each of its four ways, and the removal.
            {"Set appending", Kind::kDatabank, "A=1\r\n", "A=1\r\nB=2\r\n",
             [](std::string p) { Set(p, "B", "2"); }, "B", "", "2"},
            {"Set appending to a last line without its end", Kind::kDatabank, "A=1", "A=1\r\nB=2\r\n",
             [](std::string p) { Set(p, "B", "2"); }, "B", "", "2"},
            {"Set appending, creating the databank", Kind::kDatabank, std::nullopt, "B=2\r\n",
             [](std::string p) { Set(p, "B", "2"); }, "B", "", "2"},
            {"Set in place", Kind::kDatabank, "Count=12\r\nA=1\r\n", "Count=13\r\nA=1\r\n",
             [](std::string p) { Set(p, "Count", "13"); }, "Count", "12", "13"},
            {"Set in place, padded", Kind::kDatabank, "Mode=OFFLINE\r\n", "Mode=ONLINE \r\n",
             [](std::string p) { Set(p, "Mode", "ONLINE"); }, "Mode", "OFFLINE", "ONLINE"},
            {"Set by the standard method", Kind::kDatabank, "Count=9\r\nA=1\r\nB=2\r\n",
             "A=1\r\nB=2\r\nCount=10\r\n", [](std::string p) { Set(p, "Count", "10"); }, "Count", "9", "10"},
            {"Set by the standard method, 6000 lines", Kind::kDatabank, "Count=9\r\n" + big,
             big + "Count=10\r\n", [](std::string p) { Set(p, "Count", "10"); }, "Count", "9", "10"},
            {"RemoveEntry", Kind::kDatabank, "Count=9\r\nA=1\r\n", "A=1\r\n",
             [](std::string p) { Data::RemoveEntry(p, "Count"); }, "Count", "9", ""},
            {"SetIf by the standard method", Kind::kDatabank, "Count=9\r\nA=1\r\n", "A=1\r\nCount=10\r\n",
             [](std::string p) { Data::SetIf(p, "Count", "9", "10"); }, "Count", "9", "10"},
            {"ApplyBatch of three changes under a condition", Kind::kDatabank, "A=1\r\nB=2\r\nC=3\r\n",
             "A=7\r\nB=8\r\n",
             [](std::string p) {
               Data::ApplyBatch(p, {{"A", "7"}, {"B", "8"}, {"C", ""}}, {{"A", "1"}});
             },
             "B", "2", "8", true},
        };
      case Group::kSerialsAndFlags:
        return {
            // The serial lists.
            {"AppendSerial", Kind::kDatabank, "Slot1=a\r\n", "Slot1=a\r\nSlot2=b\r\n",
             [](std::string p) { Data::AppendSerial(p, "Slot", "b"); }, "Slot2", "", "b"},
            {"RemoveSerial of the last element", Kind::kDatabank, "Slot1=a\r\nSlot2=b\r\n", "Slot1=a\r\n",
             [](std::string p) { Data::RemoveSerial(p, "Slot", "b"); }, "Slot2", "b", ""},
            {"RemoveSerial of an element before the last", Kind::kDatabank,
             "Slot1=a\r\nSlot2=b\r\nSlot3=c\r\n", "Slot1=c\r\nSlot2=b\r\n",
             [](std::string p) { Data::RemoveSerial(p, "Slot", "a"); }, "Slot1", "a", "c", true},
            // The removal of a key that is not there rewrites the same bytes:
            // one write in effect.
            {"SimpleAddSerial of a new number", Kind::kDatabank, "Slot1=a\r\n", "Slot1=a\r\nSlot2=b\r\n",
             [](std::string p) { Data::SimpleAddSerial(p, "Slot", "b", 2); }, "Slot2", "", "b"},
            {"SimpleAddSerial over a number in use", Kind::kDatabank, "Slot1=a\r\nSlot2=b\r\n",
             "Slot2=b\r\nSlot1=z\r\n", [](std::string p) { Data::SimpleAddSerial(p, "Slot", "z", 1); },
             "Slot1", "a", "z", true},
            {"RemoveAllSerials", Kind::kDatabank, "Slot1=a\r\nA=1\r\nSlot2=b\r\n", "A=1\r\n",
             [](std::string p) { Data::RemoveAllSerials(p, "Slot"); }, "Slot1", "a", ""},
            // The record flags.
            {"AddTdsRecord on a missing databank", Kind::kDatabank, std::nullopt,
             "INTERNAL FLAG = EXISTS!\r\nTDS = 23:59:58 12-31-2003\r\n",
             [](std::string p) { Data::AddTdsRecord(p); }, "INTERNAL FLAG", "", "EXISTS!"},
            {"AddTdsRecord on a databank with its time only", Kind::kDatabank, "TDS = 1\r\nA=1\r\n",
             "TDS = 1\r\nA=1\r\nINTERNAL FLAG=EXISTS!\r\n", [](std::string p) { Data::AddTdsRecord(p); },
             "INTERNAL FLAG", "", "EXISTS!"},
            {"AddTdsRecord on a databank with its flag only", Kind::kDatabank, "INTERNAL FLAG = EXISTS!\r\n",
             "INTERNAL FLAG = EXISTS!\r\nTDS=" + start_time + "\r\n",
             [](std::string p) { Data::AddTdsRecord(p); }, "TDS", "", start_time},
            {"AddTdsRecord on a complete databank", Kind::kDatabank, "TDS = 1\r\nINTERNAL FLAG = EXISTS!\r\n",
             "TDS = 1\r\nINTERNAL FLAG = EXISTS!\r\n", [](std::string p) { Data::AddTdsRecord(p); },
             "INTERNAL FLAG", "EXISTS!", "EXISTS!"},
            {"AddTdsRecord on a databank without either record", Kind::kDatabank, "A=1\r\n",
             "A=1\r\nTDS=" + start_time + "\r\nINTERNAL FLAG=EXISTS!\r\n",
             [](std::string p) { Data::AddTdsRecord(p); }, "INTERNAL FLAG", "", "EXISTS!", true},
            {"DeleteDatabank", Kind::kDatabank, "A=1\r\n", std::nullopt,
             [](std::string p) { Data::DeleteDatabank(p); }, "A", "1", ""},
            {"DeleteDatabank of an unreal delete", Kind::kDatabank,
             "Unreal delete=yes\r\nINTERNAL FLAG=EXISTS!\r\n",
             "Unreal delete=yes\r\nINTERNAL FLAG=DELETED!\r\n",
             [](std::string p) { Data::DeleteDatabank(p); }, "INTERNAL FLAG", "EXISTS!", "DELETED!"},
        };
      case Group::kWholeRewrites:
        return {
            // The health check's repair and the explorer's "ReSave sorted"
            // (its own code, which writes through Data::ReplaceDatabank).
            {"FixLineEnds", Kind::kDatabank, "a=1\nb=2\r\n", "a=1\r\nb=2\r\n",
             [](std::string p) { Data::FixLineEnds(p); }, "b", "", "2"},
            {"ReSave sorted", Kind::kDatabank, "b = 2\r\nA=1\r\n", "A = 1\r\nb = 2\r\n",
             [](std::string p) {
               EXPECT_EQ(explorer::ReSaveSorted(p, {"A = 1", "b = 2"}).kind,
                         explorer::ListingCheck::Kind::kAsListed);
             },
             "b", "2", "2"},
        };
      case Group::kQueues:
        return {
            {"WriteEntry", Kind::kQueue, kHeader + "a\r\n", two,
             [](std::string p) { File::WriteEntry(p, "b"); }, "", "a\r\n", "a\r\n"},
            {"WriteEntry, creating the queue", Kind::kQueue, std::nullopt, kHeader + "a\r\n",
             [](std::string p) { File::WriteEntry(p, "a"); }, "", "", "a\r\n"},
            {"DeleteTopEntry", Kind::kQueue, two, kHeader + "b\r\n",
             [](std::string p) { File::DeleteTopEntry(p); }, "", "a\r\n", "b\r\n"},
            {"DeleteTopEntry of the only entry", Kind::kQueue, kHeader + "a\r\n", "",
             [](std::string p) { File::DeleteTopEntry(p); }, "", "a\r\n", ""},
            {"TakeTopEntry", Kind::kQueue, two, kHeader + "b\r\n",
             [](std::string p) { EXPECT_EQ(File::TakeTopEntry(p), "a\r\n"); }, "", "a\r\n", "b\r\n"},
        };
      case Group::kRefusals:
        return {
            // Refused before anything is written, or nothing to write at all.
            {"ApplyBatch with a key that holds \"=\"", Kind::kDatabank, "A=1\r\n", "A=1\r\n",
             [](std::string p) {
               Data::ApplyBatch(p, {{"B", "2"}, {"a=b", "3"}});
             },
             "A", "1", "1", false, true},
            {"ApplyBatch of a blank key alone", Kind::kDatabank, "A=1\r\nB=2\r\n", "A=1\r\nB=2\r\n",
             [](std::string p) {
               Data::ApplyBatch(p, {{" ", ""}});
             },
             "A", "1", "1"},
            {"WriteEntry of a text that would forge an entry", Kind::kQueue, kHeader + "a\r\n",
             kHeader + "a\r\n", [](std::string p) { File::WriteEntry(p, "b\r\n---c"); }, "", "a\r\n", "a\r\n",
             false, true},
        };
    }
    return {};
  }

  // The modification time of the starting file in the form that
  // AddTdsRecord writes.
  std::string StartTimeText() {
    Prepare(Kind::kDatabank, "");
    return platform::ModifiedText(PathOf(Kind::kDatabank));
  }

  inline static const std::string kHeader = "--- Entry by CFP Default on 12-31-2003 23:59:58.5\r\n";
  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 86398.5f}};
  platform::ScopedClock installed_clock_{clock_};
};

TEST_F(PowerLoss, SetAndRemoveEntry) { SweepTable({Group::kSet}, false); }
TEST_F(PowerLoss, SerialListsAndRecordFlags) { SweepTable({Group::kSerialsAndFlags}, false); }
TEST_F(PowerLoss, FixLineEndsAndReSaveSorted) { SweepTable({Group::kWholeRewrites}, false); }
TEST_F(PowerLoss, QueueWrites) { SweepTable({Group::kQueues}, false); }
TEST_F(PowerLoss, Refusals) { SweepTable({Group::kRefusals}, false); }

// The writes that consist of two writes at present: RemoveSerial moving the
// last element into the gap and then removing it, SimpleAddSerial removing
// and then appending, AddTdsRecord adding both records. A crash between the
// two leaves a third state until they become one replacement each.
TEST_F(PowerLoss, CompositeWrites) {
  SweepTable({Group::kSet, Group::kSerialsAndFlags, Group::kWholeRewrites, Group::kQueues}, true);
}

// The model itself, on a file of its own: what was synced stays, what was
// not is lost, names last only through a sync of their folder.
TEST_F(PowerLoss, TheModelKeepsWhatWasSyncedAndNothingElse) {
  platform::Host& host = host_;
  std::string folder = Host("C:\\Data");
  MakeFolder("C:\\Data");
  WriteFile("C:\\Data\\old", "old");
  WriteFile("C:\\Data\\other", "other");
  auto write = [&](const std::string& name, const std::string& text, bool sync) {
    int fd = host.Open(folder + "/" + name,
                       platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(host.Write(fd, text.data(), text.size()), static_cast<int64_t>(text.size()));
    if (sync) {
      ASSERT_EQ(host.Sync(fd), 0);
    }
    host.Close(fd);
  };
  auto sync_folder = [&] {
    int fd = host.Open(folder, platform::kOpenRead | platform::kOpenFolder, 0);
    ASSERT_EQ(host.Sync(fd), 0);
    host.Close(fd);
  };

  // Data synced but not the name; the name synced but not the data.
  host_.CutPowerAt(root_, 0);
  write("a", "synced", true);
  sync_folder();
  write("a", "lost", false);
  write("b", "unsynced name", true);
  EXPECT_EQ(host.Rename(folder + "/other", folder + "/renamed"), 0);
  EXPECT_EQ(host.Remove(folder + "/old"), 0);
  EXPECT_EQ(host.Link(folder + "/a", folder + "/link"), 0);
  host_.RestorePower();
  EXPECT_EQ(ReadFile("C:\\Data\\a"), "synced");
  EXPECT_FALSE(Exists("C:\\Data\\b"));
  EXPECT_FALSE(Exists("C:\\Data\\renamed"));
  EXPECT_FALSE(Exists("C:\\Data\\link"));
  EXPECT_EQ(ReadFile("C:\\Data\\other"), "other");
  EXPECT_EQ(ReadFile("C:\\Data\\old"), "old");

  // A rename over a name, not synced: the old file and its data come back;
  // once the folder is synced, the new one stays, and so does a hard link,
  // as a link of the same file.
  host_.CutPowerAt(root_, 0);
  write("new", "new", true);
  EXPECT_EQ(host.Rename(folder + "/new", folder + "/old"), 0);
  host_.RestorePower();
  EXPECT_EQ(ReadFile("C:\\Data\\old"), "old");
  EXPECT_FALSE(Exists("C:\\Data\\new"));
  host_.CutPowerAt(root_, 0);
  write("new", "new", true);
  EXPECT_EQ(host.Rename(folder + "/new", folder + "/old"), 0);
  EXPECT_EQ(host.Link(folder + "/old", folder + "/second"), 0);
  sync_folder();
  write("old", "unsynced", false);
  host_.RestorePower();
  EXPECT_EQ(ReadFile("C:\\Data\\old"), "new");
  platform::FileFacts one, two;
  ASSERT_EQ(host.Stat(Host("C:\\Data\\old"), &one), 0);
  ASSERT_EQ(host.Stat(Host("C:\\Data\\second"), &two), 0);
  EXPECT_TRUE(one.SameFileAs(two));

  // The crash call is not carried out, it throws, and every later call fails.
  host_.CutPowerAt(root_, 2);
  int fd = host.Open(folder + "/c", platform::kOpenWrite | platform::kOpenCreate, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_THROW(host.Write(fd, "x", 1), platform::PowerCut);
  EXPECT_EQ(host.Sync(fd), -EIO);
  EXPECT_EQ(host.Remove(folder + "/old"), -EIO);
  EXPECT_EQ(host_.power_loss()->calls(), 2);
  host.Close(fd);
  EXPECT_TRUE(Exists("C:\\Data\\old"));
  host_.RestorePower();
  EXPECT_FALSE(Exists("C:\\Data\\c"));
  EXPECT_EQ(ReadFile("C:\\Data\\old"), "new");
}
