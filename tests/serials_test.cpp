/*
 * Tests Data's serial lists: a prefix plus 1, 2, 3 and so on names each element's key in a
 * databank file. Each test writes a file through the StoreWorld fixture, calls one Data function,
 * and compares the file's bytes or its log lines with the expected text. A table test calls
 * Data::ClearCaches after each WriteFile, so caches filled from the previous content don't answer.
 * The last tests check that the caches answer correctly after a composite write, and check how
 * SerialNumberOfKey reads a key's number.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class SerialsTest : public StoreWorld {
 protected:
  // Queries prefix1, prefix2 and so on, stopping at the first empty answer, so the list ends at
  // the first gap or empty value. For example, Item1=a, Item2=b, Item4=d gives {a, b}.
  std::vector<std::string> List(const std::string& databank, const std::string& prefix) {
    std::vector<std::string> values;
    for (long n = 1;; ++n) {
      std::string value = Data::Query(databank, prefix + std::to_string(n));
      if (value.empty()) return values;
      values.push_back(value);
    }
  }
};

// A missing databank starts at serial 1. In the gap file, NextSerial answers 3 and AppendSerial
// fills Item3, so List then reads on through Item4.
TEST_F(SerialsTest, NextSerialAndAppendFillTheFirstGap) {
  EXPECT_EQ(Data::NextSerial("C:\\db", "DataBank"), 1);
  Data::AppendSerial("C:\\db", "DataBank", "C:\\first");
  EXPECT_EQ(ReadFile("C:\\db"), "DataBank1=C:\\first\r\n");
  WriteFile("C:\\gaps", "Item1=a\r\nItem2=b\r\nItem4=d\r\n");
  EXPECT_EQ(Data::NextSerial("C:\\gaps", "Item"), 3);
  Data::AppendSerial("C:\\gaps", "Item", "c");
  EXPECT_EQ(List("C:\\gaps", "Item"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The second NextSerial must come from the cache: after ClearLog, no I/O log file appears, so
// nothing was queried.
TEST_F(SerialsTest, SerialCacheAnswersWithoutQueries) {
  WriteFile("C:\\db", "S1=a\r\nS2=b\r\n");
  LetFilesSettle();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 3);
  ClearLog();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 3);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  // AppendSerial stores the number after the one it used.
  Data::AppendSerial("C:\\db", "S", "c");
  // After AppendSerial uses 3, the cached next serial is 4 without another read.
  ClearLog();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 4);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
}

// "S2 =" has an empty value after trimming, so the list ends there and NextSerial answers 2. The
// file afterwards lacks that line.
TEST_F(SerialsTest, EmptyValueEndsTheList) {
  WriteFile("C:\\db", "S1=a\r\nS2 =\r\nS3=c\r\n");
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 2);
  EXPECT_EQ(ReadFile("C:\\db"), "S1=a\r\nS3=c\r\n");
}

// Removing b from a, b, c, d moves the last element d into L2 and drops L4, giving a, d, c. The
// second removal rewrites the file, so the caches are cleared first. "D" matches "d" ignoring
// letter case, and removing the last element only drops it.
TEST_F(SerialsTest, RemoveSerialMovesTheLastIntoTheGap) {
  std::string list = "Other=x\r\nL1=a\r\nL2=b\r\nL3=c\r\nL4=d\r\n";
  WriteFile("C:\\db", list);
  Data::RemoveSerial("C:\\db", "L", "b");
  EXPECT_EQ(List("C:\\db", "L"), (std::vector<std::string>{"a", "d", "c"}));
  WriteFile("C:\\db", list);
  Data::ClearCaches();
  Data::RemoveSerial("C:\\db", "L", "D");
  EXPECT_EQ(List("C:\\db", "L"), (std::vector<std::string>{"a", "b", "c"}));
}

// The whole databank after RemoveSerial, byte for byte: the last element's
// value moves into the removed one's line (in place when it fits, padded;
// else the line goes and "key=value" is appended), then the last serial's
// line goes by the standard method, which also drops blank lines and ends
// every line with CR LF.
TEST_F(SerialsTest, RemoveSerialResultsByTable) {
  // Each case gives a trace label, the file's bytes before, the value to remove, and the exact
  // bytes expected afterwards.
  struct Case {
    const char* what;
    const char* before;
    const char* value;
    const char* after;
  } cases[] = {
      {"first", "Other=x\r\nL1=a\r\n\r\nL2=b\r\nL3=c\r\nL4=d\r\n", "a",
       "Other=x\r\nL1=d\r\nL2=b\r\nL3=c\r\n"},
      {"middle", "Other=x\r\nL1=a\r\n\r\nL2=b\r\nL3=c\r\nL4=d\r\n", "b",
       "Other=x\r\nL1=a\r\nL2=d\r\nL3=c\r\n"},
      {"last", "Other=x\r\nL1=a\r\n\r\nL2=b\r\nL3=c\r\nL4=d\r\n", "D", "Other=x\r\nL1=a\r\nL2=b\r\nL3=c\r\n"},
      {"longer value: appended", "L1 = a\r\nL2=b\r\nL3=longer\r\n", "a", "L2=b\r\nL1=longer\r\n"},
      {"shorter value: padded", "L1=abc\r\nL2=x\r\n", "abc", "L1=x  \r\n"},
      {"letter case and blanks", "l1 = A \r\nl2=B\r\n", "a", "l1 =B  \r\n"},
      {"lone CR, no last line end", "L1=a\rL2=b", "a", "L1=b\r\n"},
      {"one element", "A=1\r\nL1=a\r\n", "a", "A=1\r\n"},
      {"one element, another value", "A=1\r\nL1=a\r\n", "zzz", "A=1\r\nL1=a\r\n"},
      {"not in the list", "L1=a\r\n\r\nL2=b\r\n", "zzz", "L1=a\r\n\r\nL2=b\r\n"},
      {"duplicate values: the last one goes", "L1=a\r\nL2=b\r\nL3=a\r\nL4=c\r\n", "a",
       "L1=a\r\nL2=b\r\nL3=c\r\n"},
      {"duplicate of the last", "L1=c\r\nL2=b\r\nL3=c\r\n", "c", "L1=c\r\nL2=b\r\n"},
      {"empty list", "Other=x\r\n\r\n", "x", "Other=x\r\n\r\n"},
  };
  // For example, in "shorter value: padded", x goes into L1's line padded to the 3 bytes of abc as
  // "x  ", then L2's line goes. In "longer value", "longer" doesn't fit over "a", so L1's line is
  // dropped and "L1=longer" is appended before L3 is removed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("C:\\db", c.before);
    Data::ClearCaches();
    Data::RemoveSerial("C:\\db", "L", c.value);
    EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

// One replacement carries both steps; each step still logs what it did, as
// Set and RemoveEntry log it, once the file holds the result.
TEST_F(SerialsTest, RemoveSerialLogsItsStepsAfterOneReplacement) {
  // The last ten log lines show an in-place Set of L1 to c, with 1 byte inscribed, then
  // RemoveEntry of L3 by the standard method. ASSERT_GE keeps log.end() - 10 inside the vector.
  WriteFile("C:\\db", "L1=a\r\nL2=b\r\nL3=c\r\n");
  ClearLog();
  Data::RemoveSerial("C:\\db", "L", "a");
  EXPECT_EQ(ReadFile("C:\\db"), "L1=c\r\nL2=b\r\n");
  Messages log = LogMessages();
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(Messages(log.end() - 10, log.end()),
            (Messages{"Database [C:\\db] ==>> allocated swap [C:\\Temp\\DSP.Root-C.db.TMP]",
                      "Database C:\\db serial  Set [L1], [c]", " Methods: Overwriting existant. Inscribing. ",
                      " Swap serial  Set", " Bytes inscribed 1", "Database C:\\db serial  RemoveEntry [L3]",
                      "Database C:\\db serial 1 Set [L3], []",
                      " Methods: Removing. Doesn't fit in or is empty (using standard method). ",
                      " Swap serial 1 Set", " Bytes inscribed "}));
}

// Each value is absent from the run L1, L2 and so on that starts at 1: it is outside it, past a
// gap, or in a key that only contains the prefix. The file must stay byte for byte, and the log
// names the miss.
TEST_F(SerialsTest, RemoveSerialOfAValueNotInTheListLosesNothing) {
  struct Case {
    const char* content;
    const char* value;
  } cases[] = {
      {"L1=a\r\nL2=b\r\nL3=c\r\n", "zzz"},
      {"L1=a\r\n", "zzz"},                    // one element that does not hold it
      {"L1=a\r\nL2=b\r\nL9=far\r\n", "far"},  // only past the gap
      {"L1=a\r\nL2=b\r\nOldL=b2\r\n", "b2"},  // in a key that merely holds the prefix
  };
  for (const Case& c : cases) {
    WriteFile("C:\\db", c.content);
    Data::ClearCaches();
    ClearLog();
    Data::RemoveSerial("C:\\db", "L", c.value);
    EXPECT_EQ(ReadFile("C:\\db"), c.content);
    EXPECT_EQ(LogMessages().back(), std::string("Database C:\\db RemoveSerial [L] [") + c.value +
                                        "] ==>> not in the list, nothing removed");
  }
  // " A " matches "a" after trimming and ignoring case. The list's only element goes, which leaves
  // the file empty.
  WriteFile("C:\\db", "L1=a\r\n");
  Data::ClearCaches();
  Data::RemoveSerial("C:\\db", "L", " A ");
  EXPECT_EQ(ReadFile("C:\\db"), "");
}

// The value and the prefix are compared ignoring letter case, and "Bank" still finds DataBank2.
// FindSerialNumber answers 2 for the prefix databank but 0 for "Bank" and 0 when no value matches.
TEST_F(SerialsTest, FindSerialIgnoresCaseAndTakesThePrefixAnywhere) {
  WriteFile("C:\\db", "DataBank1 = c:\\other\r\nDataBank2 = c:\\data\\x\r\n");
  EXPECT_EQ(Data::FindSerial("C:\\db", "databank", "C:\\DATA\\X"), "DataBank2");
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "databank", "C:\\DATA\\X"), 2);
  EXPECT_EQ(Data::FindSerial("C:\\db", "Bank", "c:\\data\\x"), "DataBank2");
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "Bank", "c:\\data\\x"), 0);
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "DataBank", "nothing"), 0);
  EXPECT_EQ(LogMessages().front(), "Database C:\\db serial 1 FindSerial ==>> [DataBank2]");
}

// Every line whose key holds the trimmed prefix goes, in any letter case, including
// OldDataBankPath and the bare "DataBank=". Blank lines, free text and "Empty=" stay exactly as
// they were. With an empty prefix, only "=keep", whose key is empty, and the line without '='
// survive. A missing file only logs DATABANK NOT FOUND.
TEST_F(SerialsTest, RemoveAllSerialsKeepsEveryOtherLineExactly) {
  WriteFile("C:\\db",
            "DataBank1=a\r\nKeep = 1\r\n\r\nOldDataBankPath=x\r\nfree text\r\nDataBank=\r\nEmpty=\r\n"
            "  databank2 = b\r\n");
  Data::RemoveAllSerials("C:\\db", " DataBank ");
  EXPECT_EQ(ReadFile("C:\\db"), "Keep = 1\r\n\r\nfree text\r\nEmpty=\r\n");
  Messages log = LogMessages();
  EXPECT_EQ(log[log.size() - 2], "Database C:\\db serial 1 RemoveAllSerials [ DataBank ]");
  EXPECT_EQ(log.back(), "Swap serial 2 RemoveAllSerials");
  WriteFile("C:\\db", "a=1\r\n=keep\r\nplain\r\n");
  Data::RemoveAllSerials("C:\\db", "");
  EXPECT_EQ(ReadFile("C:\\db"), "=keep\r\nplain\r\n");
  Data::RemoveAllSerials("C:\\missing", "P");
  EXPECT_EQ(LogMessages().back(), "Database C:\\missing serial  RemoveAllSerials [P] DATABANK NOT FOUND!!");
}

// CheckEveryFault takes the path, the starting bytes, the bytes expected afterwards (only Keep=1),
// and the call to run.
TEST_F(SerialsTest, RemoveAllSerialsNeverLeavesAHalfWrittenDatabank) {
  CheckEveryFault("C:\\Data\\db", "Slot1=a\r\nKeep=1\r\nSlot2=b\r\n", "Keep=1\r\n",
                  [] { Data::RemoveAllSerials("C:\\Data\\db", "Slot"); });
}

// Both "Slot5=old" and "slot5 = older" match the trimmed key Slot5 and are removed. One line is
// appended with the trimmed prefix but the value exactly as passed. A missing file is created.
TEST_F(SerialsTest, SimpleAddSerialLeavesOneLineAtTheEnd) {
  WriteFile("C:\\db", "Slot5=old\r\nOther=1\r\nslot5 = older\r\n");
  Data::SimpleAddSerial("C:\\db", " Slot ", "x", 5);
  EXPECT_EQ(ReadFile("C:\\db"), "Other=1\r\nSlot5=x\r\n");
  EXPECT_EQ(LogMessages().back(), "Database C:\\db serial 1 SimpleAddSerial [ Slot ], [x]");
  Data::SimpleAddSerial("C:\\new", "Slot", " y ", 2);
  EXPECT_EQ(ReadFile("C:\\new"), "Slot2= y \r\n");
}

TEST_F(SerialsTest, SimpleAddSerialResultsByTable) {
  struct Case {
    const char* what;
    std::optional<std::string> before;
    long number;
    const char* value;
    const char* after;
  } cases[] = {
      {"replaces the first", "Slot1=a\r\nSlot2=b\r\n\r\nOther = 1\r\n", 1, "z",
       "Slot2=b\r\nOther = 1\r\nSlot1=z\r\n"},
      {"a new number", "Slot1=a\r\n", 2, "b", "Slot1=a\r\nSlot2=b\r\n"},
      {"the value as passed", "Slot1=a\r\n", 1, " a ", "Slot1= a \r\n"},
      {"no last line end", "Slot1=a\rX=1", 1, "b", "X=1\r\nSlot1=b\r\n"},
      {"an empty databank", "", 3, "c", "Slot3=c\r\n"},
      {"no databank", std::nullopt, 3, "c", "Slot3=c\r\n"},
  };
  // Deleting the file first means the no-databank case truly starts without one. Each other case
  // starts from its own bytes alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Host("C:\\db"));
    if (c.before) WriteFile("C:\\db", *c.before);
    Data::ClearCaches();
    Data::SimpleAddSerial("C:\\db", "Slot", c.value, c.number);
    EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

// The caches were filled from the old content (queries, the serial count,
// line numbers); none answers from it after the one replacement.
TEST_F(SerialsTest, CompositeWritesLeaveNoStaleAnswers) {
  WriteFile("C:\\db", "L1=a\r\nL2=b\r\nL3=c\r\n");
  auto warm = [] {
    for (const char* key : {"L1", "L2", "L3", "TDS", "INTERNAL FLAG"}) Data::Query("C:\\db", key);
    Data::NextSerial("C:\\db", "L");
    Data::QueryByLineNumber("C:\\db", 1);
    Data::CountLines("C:\\db");
  };
  warm();
  Data::SimpleAddSerial("C:\\db", "L", "z", 1);
  EXPECT_EQ(List("C:\\db", "L"), (std::vector<std::string>{"z", "b", "c"}));
  EXPECT_EQ(Data::QueryByLineNumber("C:\\db", 1), (Data::Entry{"L2", "b"}));
  warm();
  Data::RemoveSerial("C:\\db", "L", "z");
  // z sits in L1 at the end of the file. c fits there in place, then L3's line goes, so the list
  // reads c, b and the next serial is 3.
  EXPECT_EQ(List("C:\\db", "L"), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(Data::NextSerial("C:\\db", "L"), 3);
  warm();
  Data::AddTdsRecord("C:\\db");
  EXPECT_NE(Data::Query("C:\\db", "TDS"), "");
  EXPECT_EQ(Data::Query("C:\\db", "INTERNAL FLAG"), "EXISTS!");
  // AddTdsRecord adds the TDS and INTERNAL FLAG lines to L2 and L1, so the file holds 4 lines.
  EXPECT_EQ(Data::CountLines("C:\\db"), 4);
}

// The table reads the number at the key's end: a minus sign makes it negative, and a trailing '-'
// or no digits gives 0. Per the table, 2.5 gives 2 and 3.5 gives 4. A number too large for the key
// throws platform::Error.
TEST(SerialNumberOfKey, Table) {
  struct Case {
    const char* key;
    long number;
  } cases[] = {{"DataBank12", 12}, {"Item", 0},   {"12", 12},    {"", 0},      {"Level-3", -3},
               {"Ver2.5", 2},      {"Ver3.5", 4}, {"a_[b]7", 7}, {"X 12", 12}, {"Name-", 0}};
  for (const Case& c : cases) EXPECT_EQ(Data::SerialNumberOfKey(c.key), c.number) << c.key;
  EXPECT_THROW(Data::SerialNumberOfKey("Big99999999999"), platform::Error);
}
