// Batches of changes made together or not at all, and the changes between
// two snapshots of a databank.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/StoreWorld.h"

class BatchTest : public StoreWorld {};

using Changes = std::vector<Data::BatchChange>;
using Conditions = std::vector<Data::BatchCondition>;

// Each case starts from its own file, or none, applies one batch, and checks the outcome and the
// bytes left. A change with an empty value removes the key, and a condition with an empty value
// asks that the key be absent. Conditions match keys ignoring case and read a key's first line, so
// "A=1\r\nA=2" fails the condition A=2 with "1" found.
TEST_F(BatchTest, AppliesEveryChangeOrNoneByItsConditions) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    Changes changes;
    Conditions conditions;
    bool applied;
    // The key of the condition that failed and the value found for it, both "" when the batch
    // applied.
    const char* failed_key;
    const char* found;
    const char* after;
  };
  const Case cases[] = {
      {"each change by its own rule",
       "A=1\r\nB=2\r\n",
       {{"A", "10"}, {"B", ""}, {"C", "3"}},
       {},
       true,
       "",
       "",
       "A=10\r\nC=3\r\n"},
      {"conditions that hold",
       "A=1\r\nB=2\r\n",
       {{"A", "5"}, {"B", "6"}},
       {{"A", "1"}, {"D", ""}},
       true,
       "",
       "",
       "A=5\r\nB=6\r\n"},
      {"a condition that fails",
       "A=1\r\nB=2\r\n",
       {{"A", "5"}, {"B", "6"}},
       {{"B", "2"}, {"A", "9"}},
       false,
       "A",
       "1",
       "A=1\r\nB=2\r\n"},
      {"absent expected, present found", "A=1\r\n", {{"A", "5"}}, {{"a", ""}}, false, "a", "1", "A=1\r\n"},
      {"the first line counts",
       "A=1\r\nA=2\r\n",
       {{"B", "1"}},
       {{"A", "2"}},
       false,
       "A",
       "1",
       "A=1\r\nA=2\r\n"},
      {"one change, in place", "A=12\r\nB=2\r\n", {{"A", "13"}}, {}, true, "", "", "A=13\r\nB=2\r\n"},
      {"a missing databank is made",
       nullptr,
       {{"A", "1"}, {"B", "2"}},
       {{"A", ""}},
       true,
       "",
       "",
       "A=1\r\nB=2\r\n"},
      {"later changes see earlier ones", "A=1\r\n", {{"A", ""}, {"A", "2"}}, {}, true, "", "", "A=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a missing file is no error, so every case starts with no file unless before writes
    // one.
    std::filesystem::remove(Host("C:\\db"));
    if (c.before != nullptr) WriteFile("C:\\db", c.before);
    // The log is cleared so that LogMessages sees only this case's lines.
    ClearLog();
    Data::BatchOutcome outcome = Data::ApplyBatch("C:\\db", c.changes, c.conditions);
    EXPECT_EQ(outcome.applied, c.applied);
    EXPECT_EQ(outcome.key, c.failed_key);
    EXPECT_EQ(outcome.found, c.found);
    if (c.before == nullptr && !c.applied) {
      EXPECT_FALSE(Exists("C:\\db"));
    } else {
      EXPECT_EQ(ReadFile("C:\\db"), c.after);
    }
    // A batch refused by its conditions writes no log line.
    if (!c.applied) {
      EXPECT_TRUE(LogMessages().empty());
    }
  }
}

TEST_F(BatchTest, SeveralChangesAreOneReplacementThatAFaultLeavesWhole) {
  WriteFile("C:\\db", "A=1\r\nB=2\r\nC=3\r\n");
  // The value is cached first, so the last Query shows that the batch updated the caches.
  EXPECT_EQ(Data::Query("C:\\db", "A"), "1");  // cached
  host_.ResetCounts();
  Data::ApplyBatch("C:\\db", {{"A", "7"}, {"B", "8"}, {"C", ""}});
  // Three changes, one of them a removal, still cost a single rename: the file is rewritten once.
  EXPECT_EQ(host_.Calls(platform::FaultHost::kRename), 1);
  EXPECT_EQ(ReadFile("C:\\db"), "A=7\r\nB=8\r\n");
  EXPECT_EQ(Data::Query("C:\\db", "A"), "7");  // the caches saw the change

  // A failing step of the one replacement leaves the file as it was, whole.
  WriteFile("C:\\db", "A=1\r\nB=2\r\n");
  // "longer value" does not fit over "1", so the batch must rewrite the file. Each of rename,
  // write and sync is failed on its first call in turn, and Heal clears the fault before the file
  // is checked.
  for (auto operation :
       {platform::FaultHost::kRename, platform::FaultHost::kWrite, platform::FaultHost::kSync}) {
    host_.FailNth(operation, 1, EIO);
    EXPECT_THROW(Data::ApplyBatch("C:\\db", {{"A", "longer value"}, {"B", ""}}), platform::Error);
    host_.Heal();
    EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\nB=2\r\n");
  }
  // A refused change is found before anything is written.
  EXPECT_THROW(Data::ApplyBatch("C:\\db", {{"A", "5"}, {"B=", "6"}}), platform::Error);
  // A key holding "=" and a value holding CR LF are both refused, even though the first change, to
  // A, is valid.
  EXPECT_THROW(Data::ApplyBatch("C:\\db", {{"A", "5"}, {"B", "6\r\n"}}), platform::Error);
  EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\nB=2\r\n");
}

// A preview is what the batch would write, byte for byte, and writes and
// logs nothing itself: it shows the lines a standard method drops and where
// the key's line ends up.
TEST_F(BatchTest, APreviewIsWhatTheBatchWouldWriteAndWritesNothing) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    Changes changes;
    Conditions conditions;
    bool applied;
    const char* after;
  };
  // In place, the old value " abc" (4 bytes) is overwritten by "x" and three spaces, which keeps
  // the line's length and every other line. "longer" does not fit, so the file is rewritten: the
  // key's line moves to the end, a lone CR becomes a line end, and the last line gains its CR LF.
  const Case cases[] = {
      {"in place, padded",
       "=no key\r\nA = abc\r\n\r\nB=\r\n",
       {{"A", "x"}},
       {},
       true,
       "=no key\r\nA =x   \r\n\r\nB=\r\n"},
      {"the standard method drops blank lines and lines that begin or end with \"=\"",
       "=no key\r\nA = abc\r\n\r\n[section]\r\nB=\r\nlone CR\rC = 1",
       {{"A", "longer"}},
       {},
       true,
       "[section]\r\nlone CR\r\nC = 1\r\nA=longer\r\n"},
      {"a removal takes every line of the key",
       "K = x\r\nO = 1\r\nk = y\r\n",
       {{"K", ""}},
       {},
       true,
       "O = 1\r\n"},
      {"an absent key is appended",
       "A = 1\r\nno equals",
       {{"B", "2"}},
       {},
       true,
       "A = 1\r\nno equals\r\nB=2\r\n"},
      {"several changes",
       "A=1\r\nB=2\r\n",
       {{"A", "10"}, {"B", ""}, {"C", "3"}},
       {},
       true,
       "A=10\r\nC=3\r\n"},
      {"a condition that fails changes nothing", "A=1\r\n", {{"A", "5"}}, {{"A", "2"}}, false, "A=1\r\n"},
      {"a missing databank", nullptr, {{"A", "1"}}, {}, true, "A=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Host("C:\\db"));
    if (c.before != nullptr) WriteFile("C:\\db", c.before);
    ClearLog();
    Data::BatchPreview preview = Data::PreviewBatch("C:\\db", c.changes, c.conditions);
    EXPECT_EQ(preview.outcome.applied, c.applied);
    // A missing databank previews as empty before text.
    EXPECT_EQ(preview.before, c.before == nullptr ? "" : c.before);
    EXPECT_EQ(preview.after, c.after);
    EXPECT_EQ(Exists("C:\\db"), c.before != nullptr);
    if (c.before != nullptr) {
      EXPECT_EQ(ReadFile("C:\\db"), c.before);
    }
    EXPECT_TRUE(LogMessages().empty());
    // The batch is then run for real, to show that the preview matched its bytes.
    Data::ApplyBatch("C:\\db", c.changes, c.conditions);
    EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

// A missing file gives no stamp. Entries keep each key's first line and skip empty values, lines
// without "=" and blank keys, so b=3, C= and " = orphan" drop out. Against the second file, "  a =
// 1 " trims to an unchanged A, D is added, B's first line changes it to 5, and E's removal is
// listed last.
TEST_F(BatchTest, ChangesBetweenSnapshotsCountOnlyTheEntriesThatCount) {
  EXPECT_FALSE(Data::TakeSnapshot("C:\\db").stamp);
  WriteFile("C:\\db", "A=1\r\nB=2\r\nb=3\r\nC=\r\nE=7\r\nfree text\r\n = orphan\r\n");
  Data::Snapshot before = Data::TakeSnapshot("C:\\db");
  ASSERT_TRUE(before.stamp);
  EXPECT_EQ(before.entries, (std::vector<Data::Entry>{{"A", "1"}, {"B", "2"}, {"E", "7"}}));
  WriteFile("C:\\db", "  a = 1 \r\nD=4\r\nB=5\r\nB=2\r\nC=\r\n");
  Data::Snapshot after = Data::TakeSnapshot("C:\\db");
  EXPECT_EQ(Data::Changes(before, after),
            (std::vector<Data::EntryChange>{{"D", "", "4"}, {"B", "2", "5"}, {"E", "7", ""}}));
  EXPECT_TRUE(Data::Changes(after, after).empty());
  std::filesystem::remove(Host("C:\\db"));
  Data::Snapshot gone = Data::TakeSnapshot("C:\\db");
  // A missing file has no entries, so each of after's three entries (A, D and B) is a removal.
  EXPECT_EQ(Data::Changes(after, gone).size(), 3u);
  EXPECT_TRUE(LogMessages().empty());  // snapshots read without a log line
}

// A blank key is nothing to a batch of one change, as to Set and to a batch
// of several: nothing is appended, and no rewrite drops the file's other lines.
TEST_F(BatchTest, ABlankKeyChangesNothingHoweverManyChangesTheBatchHolds) {
  // The text holds a blank-key line and a blank line that a rewrite would drop, so any rewrite
  // would show. Each batch, with blank keys only, must leave the text byte for byte.
  const std::string text = "=orphan\r\nA=1\r\n\r\nB=2\r\n";
  const std::vector<std::vector<Data::BatchChange>> batches = {
      {{"", "x"}}, {{"  ", "x"}}, {{" ", ""}}, {{"", ""}}, {{"", "x"}, {" ", ""}}};
  for (const auto& changes : batches) {
    WriteFile("C:\\db", text);
    EXPECT_TRUE(Data::ApplyBatch("C:\\db", changes).applied);
    EXPECT_EQ(ReadFile("C:\\db"), text)
        << changes.size() << " change(s), value \"" << changes[0].value << "\"";
  }
}
