/*
 * Tests how Data::Set and its relatives choose a write method, what each method logs, and the
 * exact bytes left in the file. A write can append, overwrite in place with padding, skip a value
 * already recorded, or take the standard method: a rewrite through a swap file in C:\Temp that
 * moves the key to the end. Blank values and RemoveEntry remove every line of the key. Further
 * tests cover the caches answering repeated calls without opening the file, blank arguments that
 * do nothing, and the compare-and-set pair SetIf and RemoveEntryIf.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "logs/Logs.h"
#include "platform/Text.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class SetTest : public StoreWorld {};

// The file is created, and the key and value are written untrimmed with '=' between them.
TEST_F(SetTest, AppendsToAMissingDatabankExactlyAsPassed) {
  EXPECT_EQ(SetValue("C:\\db", " Colour ", " red"), " red");
  EXPECT_EQ(ReadFile("C:\\db"), " Colour = red\r\n");
  EXPECT_EQ(LogMessages(), (Messages{"Database C:\\db serial  Set [ Colour ], [ red]",
                                     " Methods: Appending. ", " Swap serial  Set", " Bytes inscribed "}));
}

// SetReturningPadded answers the value as written, padded only where it went
// in place over a longer one; Set makes the very same write.
TEST_F(SetTest, SetReturningPaddedAnswersTheValueAsWritten) {
  struct Case {
    const char* way;
    std::string before;
    std::string key;
    std::string value;
    std::string answered;
    std::string after;
  } cases[] = {
      {"appended", "A=1\r\n", "B", "2", "2", "A=1\r\nB=2\r\n"},
      {"in place, shorter: padded", "Colour=red\r\n", "Colour", "re", "re ", "Colour=re \r\n"},
      {"in place, as long", "Colour=red\r\n", "colour", "tan", "tan", "Colour=tan\r\n"},
      {"already recorded", "Colour=RED\r\n", "Colour", "red", "red", "Colour=RED\r\n"},
      {"standard method", "Colour=red\r\nA=1\r\n", "Colour", "purple", "purple", "A=1\r\nColour=purple\r\n"},
      {"blank: removed", "Colour=red\r\nA=1\r\n", "Colour", " ", " ", "A=1\r\nColour=\r\n"},
  };
  // Both files get the same bytes, so SetReturningPadded and Set can be compared on identical
  // input. For example, "re" over "red" is padded in place to "re ", while "purple" is too long
  // and is moved to the end. "RED" counts as already recorded for "red".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    WriteFile("C:\\padded", c.before);
    WriteFile("C:\\plain", c.before);
    Data::ClearCaches();
    EXPECT_EQ(Data::SetReturningPadded("C:\\padded", c.key, c.value), c.answered);
    Data::Set("C:\\plain", c.key, c.value);
    EXPECT_EQ(ReadFile("C:\\padded"), c.after);
    EXPECT_EQ(ReadFile("C:\\plain"), c.after);
  }
}

// The first Set finds YES equal to yes ignoring case and aborts. The second is answered from the
// write cache with no look at the file.
TEST_F(SetTest, ValueAlreadyRecordedThenAnsweredFromTheWriteCache) {
  WriteFile("C:\\db", "Active = YES\r\n");
  SetValue("C:\\db", "Active", "yes");
  SetValue("C:\\db", "Active", "yes");
  EXPECT_EQ(ReadFile("C:\\db"), "Active = YES\r\n");
  EXPECT_EQ(
      LogMessages(),
      (Messages{"Database C:\\db serial  Set [Active], [yes]",
                " Methods:  Value already recorded. Aborting write.", " Swap serial  Set",
                " Bytes inscribed ",
                "Database C:\\db Set [Active] ==>> DeCached from write cache [yes] value already recorded"}));
}

// Only differing bytes are written: 12 to 13 changes 1 byte. OFFLINE to "ONLINE " differs in 6 of
// its 7 bytes. Query trims the padding away again.
TEST_F(SetTest, InPlaceWritesOnlyTheBytesThatDiffer) {
  WriteFile("C:\\db", "Count=12\r\nMode=OFFLINE\r\n");
  SetValue("C:\\db", "Count", "13");
  EXPECT_EQ(SetValue("C:\\db", "Mode", "ONLINE"), "ONLINE ");
  EXPECT_EQ(ReadFile("C:\\db"), "Count=13\r\nMode=ONLINE \r\n");
  EXPECT_EQ(
      LogMessages(),
      (Messages{"Database C:\\db serial  Set [Count], [13]", " Methods: Overwriting existant. Inscribing. ",
                " Swap serial  Set", " Bytes inscribed 1", "Database C:\\db serial  Set [Mode], [ONLINE ]",
                " Methods: Overwriting existant. Inscribing. String enlarged (to 7 bytes). ",
                " Swap serial  Set", " Bytes inscribed 6"}));
  EXPECT_EQ(Data::Query("C:\\db", "Mode"), "ONLINE");
}

// A lone CR and CR LF both end a line, while a lone LF does not, so "z\n=9" is one line. Only
// Level's '3' changes.
TEST_F(SetTest, InPlaceFindsTheTrueByteWhateverLineEndsStandAhead) {
  WriteFile("C:\\db", "free text\rA=1\r\n\r  Level=3\r\nz\n=9\r\n");
  SetValue("C:\\db", "Level", "4");
  EXPECT_EQ(ReadFile("C:\\db"), "free text\rA=1\r\n\r  Level=4\r\nz\n=9\r\n");
}

// The value 10 is longer than 9, so the file is rewritten through the swap file, which is gone
// afterwards, and Count moves to the end.
TEST_F(SetTest, StandardMethodMovesALongerValueToTheEnd) {
  WriteFile("C:\\db", "Count=9\r\nOther=1\r\n");
  SetValue("C:\\db", "Count", "10");
  EXPECT_EQ(ReadFile("C:\\db"), "Other=1\r\nCount=10\r\n");
  EXPECT_FALSE(Exists("C:\\Temp\\DSP.Root-C.db.TMP"));
  EXPECT_EQ(LogMessages(),
            (Messages{"Database [C:\\db] ==>> allocated swap [C:\\Temp\\DSP.Root-C.db.TMP]",
                      "Database C:\\db serial 1 Set [Count], [10]",
                      " Methods: Overwriting existant. Doesn't fit in or is empty (using standard method). ",
                      " Swap serial 2 Set", " Bytes inscribed "}));
}

// Both "mode=a" and "MODE = b" go. The rewrite also drops blank lines, lines that are only spaces,
// lines that start or end with '=' after trimming, and gives the last line its CR LF.
TEST_F(SetTest, RemovalDropsEveryLineOfTheKeyAndTheLinesARewriteDrops) {
  WriteFile("C:\\Data\\bank",
            "Keep=1\r\nmode=a\r\n\r\n   \r\n=lead\r\n  = lead2\r\ntrail=\r\nfree text\r\nMODE = b\r\nLast=2");
  Data::RemoveEntry("C:\\Data\\bank", "Mode");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Keep=1\r\nfree text\r\nLast=2\r\n");
  EXPECT_EQ(LogMessages(),
            (Messages{"Database C:\\Data\\bank serial  RemoveEntry [Mode]",
                      "Database [C:\\Data\\bank] ==>> allocated swap [C:\\Temp\\DSP.Data.bank.TMP]",
                      "Database C:\\Data\\bank serial 1 Set [Mode], []",
                      " Methods: Removing. Doesn't fit in or is empty (using standard method). ",
                      " Swap serial 2 Set", " Bytes inscribed "}));
}

// A rewrite copies runs of kept lines as their bytes stand and reads the
// file in blocks of 1 MiB: whatever stands at a block's edge (a CR LF cut
// between its halves, a lone CR, a line that two blocks share), the file
// holds the kept lines, each ended by CR LF, as a line-by-line rewrite
// leaves them.
TEST_F(SetTest, ARewriteOfALargeFileKeepsEveryLineWhateverFallsOnABlocksEdge) {
  constexpr size_t kBlock = 1 << 20;
  // A line-by-line model of the rewrite: it splits at CR, with CR LF counted as one end, and keeps
  // non-key lines that are neither blank nor start or end with '='.
  auto rewritten = [](const std::string& text, const std::string& key) {
    std::string kept;
    for (size_t start = 0; start < text.size();) {
      size_t cr = text.find('\r', start);
      size_t end = cr == std::string::npos ? text.size() : cr;
      std::string line = text.substr(start, end - start);
      std::string trimmed = platform::Trim(line);
      bool of_key =
          line.find('=') != std::string::npos && platform::EqualsIgnoringCase(Data::KeyOfLine(line), key);
      if (!of_key && !trimmed.empty() && trimmed.front() != '=' && trimmed.back() != '=')
        kept += line + "\r\n";
      start = cr == std::string::npos ? end : cr + (cr + 1 < text.size() && text[cr + 1] == '\n' ? 2 : 1);
    }
    return kept;
  };
  // A fixed seed gives the same lone-CR pattern on every run.
  std::mt19937 random(3);
  for (const char* edge : {"\r\n", "\r", "x\r\n", "=\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(edge)));
    std::string text;
    for (int i = 0; text.size() < kBlock - 100; ++i)
      text += (i % 9 == 0 ? "drop" : "Key" + std::to_string(i)) + " = value " + std::to_string(i) +
              (random() % 5 == 0 ? "\r" : "\r\n");
    // The edge's CR as the block's last byte, its LF (if any) the next one's first.
    text += "Edge = " + std::string(kBlock - text.size() - 8, 'e');
    // The text is cut to kBlock - 1 bytes for the two-byte-or-shorter edges and kBlock - 2 for the
    // three-byte ones, so the edge's CR lands at index kBlock - 1. For "x\r\n", x is at kBlock -
    // 2, CR at kBlock - 1 and LF at kBlock.
    text.resize(kBlock - 1 - (std::string(edge).size() > 2 ? 1 : 0));
    text += edge;
    // Filling past 2 MiB makes a third block. Every seventh key is DROP, which differs in case,
    // and every eleventh line is followed by a blank line and a lone-CR line of spaces.
    for (int i = 0; text.size() < 2 * kBlock + 5000; ++i)
      text +=
          (i % 7 == 0 ? "DROP" : "More" + std::to_string(i)) + " = v\r\n" + (i % 11 == 0 ? "\r\n  \r" : "");
    text += "last line = without its end";
    WriteFile("C:\\Data\\big", text);
    Data::RemoveEntry("C:\\Data\\big", "drop");
    EXPECT_EQ(ReadFile("C:\\Data\\big"), rewritten(text, "drop"));
  }
}

// Removal from a missing file goes through the standard method and logs a swap allocation, yet no
// file appears and the checked write-cache row gets no stamp.
TEST_F(SetTest, RemovingFromAMissingDatabankTouchesNoFile) {
  Data::RemoveEntry("C:\\Data\\none", "Key");
  EXPECT_FALSE(Exists("C:\\Data\\none"));
  EXPECT_EQ(LogMessages(),
            (Messages{"Database C:\\Data\\none serial  RemoveEntry [Key]",
                      "Database [C:\\Data\\none] ==>> allocated swap [C:\\Temp\\DSP.Data..TMP]",
                      "Database C:\\Data\\none serial  Set [Key], []",
                      " Methods: Removing. Doesn't fit in or is empty (using standard method). ",
                      " Swap serial  Set", " Bytes inscribed "}));
  EXPECT_FALSE(Data::State().caches.write.rows[1].stamp);
}

// A blank value removes the key's line and appends the trimmed key with an empty value, which
// Query answers as empty.
TEST_F(SetTest, BlankValueRemovesThenAppendsTheBareKey) {
  WriteFile("C:\\db", "Key=1\r\nOther=2\r\n");
  SetValue("C:\\db", "Key", "   ");
  EXPECT_EQ(ReadFile("C:\\db"), "Other=2\r\nKey=\r\n");
  EXPECT_EQ(Data::Query("C:\\db", "Key"), "");
  SetValue("C:\\new", " Key ", "  ");  // no file yet: created with the bare key
  EXPECT_EQ(ReadFile("C:\\new"), "Key=\r\n");
}

// A missing last line end is added before appending. "B" after a lone LF gets one, while "A=1\r"
// already ends with one.
TEST_F(SetTest, AppendEndsALastLineThatLacksItsLineEnd) {
  WriteFile("C:\\db", "A=1\r\nB=2");
  SetValue("C:\\db", "C", "3");
  EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\nB=2\r\nC=3\r\n");
  WriteFile("C:\\db2", "A=1\nB");  // a lone LF is no line end
  SetValue("C:\\db2", "C", "3");
  EXPECT_EQ(ReadFile("C:\\db2"), "A=1\nB\r\nC=3\r\n");
  WriteFile("C:\\db3", "A=1\r");  // a lone CR is one
  SetValue("C:\\db3", "C", "3");
  EXPECT_EQ(ReadFile("C:\\db3"), "A=1\rC=3\r\n");
}

// An empty or blank databank, a blank key or a folder path logs nothing and opens no file.
TEST_F(SetTest, BlankArgumentsAndFolderPathsDoNothing) {
  SetValue("", "k", "v");
  SetValue("  ", "k", "v");
  SetValue("C:\\db", " ", "v");
  SetValue("C:\\folder\\", "k", "v");
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 0);
}

// The I/O log is switched off before the counts reset, so the counts below reflect the Set and
// Query calls. The repeated Set and the Query never open /C/db.
TEST_F(SetTest, CacheAnswerReadsNoLine) {
  WriteFile("C:\\db", "A=1\r\n");
  LetFilesSettle();
  SetValue("C:\\db", "A", "2");
  Logs::LogSwitches().IoLogEnabled = false;
  host_.ResetCounts();
  SetValue("C:\\db", "A", "2");  // under the writers' lock: its file is the one open
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 1);
  EXPECT_EQ(host_.OpensOf("/C/db"), 0);
  EXPECT_EQ(Data::Query("C:\\db", "A"), "2");
  EXPECT_EQ(host_.Calls(platform::FaultHost::kOpen), 1);
}

// Compare-and-set: the write happens only when the file's first line of the
// key holds the expected value now.
TEST_F(SetTest, SetIfWritesOnlyWhenTheStoredValueIsTheExpectedOne) {
  struct Case {
    const char* stored;  // nullptr: no file
    const char* key;
    const char* expected;
    const char* value;  // "": RemoveEntryIf
    bool held;
    const char* found;
    const char* after;  // nullptr: no file
  };
  // " A " matches "a" and " 1" matches "1" after trimming. The new value goes in place, padded to
  // the old field's width.
  const Case cases[] = {
      {"A=1\r\n", "A", "1", "2", true, "1", "A=2\r\n"},
      {"A=1\r\n", "A", "9", "2", false, "1", "A=1\r\n"},
      {nullptr, "A", "", "x", true, "", "A=x\r\n"},
      {"A=1\r\n", "A", "", "x", false, "1", "A=1\r\n"},
      {"B=1\r\nA=\r\n", "A", "", "x", true, "", "B=1\r\nA=x\r\n"},
      {"A=1\r\nA=2\r\n", "A", "2", "3", false, "1", "A=1\r\nA=2\r\n"},  // the first line counts
      {"A=abc\r\n", "A", "ABC", "x", false, "abc", "A=abc\r\n"},        // letter case counts
      {"  a =  1  \r\n", " A ", " 1", "2", true, "1", "  a =2    \r\n"},
      {"A=1\r\nB=2\r\n", "A", "1", "", true, "1", "B=2\r\n"},
      {"A=1\r\nB=2\r\n", "A", "2", "", false, "1", "A=1\r\nB=2\r\n"},
      {"B=2\r\n", "A", "", "", true, "", "B=2\r\n"},
  };
  // The file is deleted first so each case starts from its own stored bytes. found starts as
  // "unset", so every call must fill it. An empty value selects RemoveEntryIf.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " " + c.key + " " + c.expected + "->" +
                 c.value);
    std::filesystem::remove(Host("C:\\db"));
    if (c.stored != nullptr) WriteFile("C:\\db", c.stored);
    std::string found = "unset";
    bool held = *c.value == '\0' ? Data::RemoveEntryIf("C:\\db", c.key, c.expected, &found)
                                 : Data::SetIf("C:\\db", c.key, c.expected, c.value, &found);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(found, c.found);
    if (c.after == nullptr)
      EXPECT_FALSE(Exists("C:\\db"));
    else
      EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

// SetIf compares against the file, not the cache, so it sees A=3, refuses the write and reports 3.
// RemoveEntryIf with 3 then holds and removes through RemoveEntry.
TEST_F(SetTest, SetIfSeesAChangeMadeOutsideWhatTheCachesHold) {
  WriteFile("C:\\db", "A=1\r\n");
  LetFilesSettle();
  SetValue("C:\\db", "A", "2");  // the write cache holds A = 2
  EXPECT_EQ(Data::Query("C:\\db", "A"), "2");
  WriteFile("C:\\db", "A=3\r\n");  // another program, within the same second
  std::string found;
  EXPECT_FALSE(Data::SetIf("C:\\db", "A", "2", "5", &found));
  EXPECT_EQ(found, "3");
  EXPECT_EQ(ReadFile("C:\\db"), "A=3\r\n");
  ClearLog();
  EXPECT_TRUE(Data::RemoveEntryIf("C:\\db", "A", "3"));
  EXPECT_EQ(ReadFile("C:\\db"), "");
  ASSERT_FALSE(LogMessages().empty());
  EXPECT_EQ(LogMessages().front(), "Database C:\\db serial  RemoveEntry [A]");
}
