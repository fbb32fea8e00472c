#include <gtest/gtest.h>

#include <cerrno>

#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class SerialsTest : public StoreWorld {
 protected:
  std::vector<std::string> List(const std::string& databank, const std::string& prefix) {
    std::vector<std::string> values;
    for (long n = 1;; ++n) {
      std::string value = Data::Query(databank, prefix + std::to_string(n));
      if (value.empty()) return values;
      values.push_back(value);
    }
  }
};

TEST_F(SerialsTest, NextSerialAndAppendFillTheFirstGap) {
  EXPECT_EQ(Data::NextSerial("C:\\db", "DataBank"), 1);
  Data::AppendSerial("C:\\db", "DataBank", "C:\\first");
  EXPECT_EQ(ReadFile("C:\\db"), "DataBank1=C:\\first\r\n");
  WriteFile("C:\\gaps", "Item1=a\r\nItem2=b\r\nItem4=d\r\n");
  EXPECT_EQ(Data::NextSerial("C:\\gaps", "Item"), 3);
  Data::AppendSerial("C:\\gaps", "Item", "c");
  EXPECT_EQ(List("C:\\gaps", "Item"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(SerialsTest, SerialCacheAnswersWithoutQueries) {
  WriteFile("C:\\db", "S1=a\r\nS2=b\r\n");
  LetFilesSettle();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 3);
  ClearLog();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 3);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  // AppendSerial stores the number after the one it used.
  Data::AppendSerial("C:\\db", "S", "c");
  ClearLog();
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 4);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
}

TEST_F(SerialsTest, EmptyValueEndsTheList) {
  WriteFile("C:\\db", "S1=a\r\nS2 =\r\nS3=c\r\n");
  EXPECT_EQ(Data::NextSerial("C:\\db", "S"), 2);
  EXPECT_EQ(ReadFile("C:\\db"), "S1=a\r\nS3=c\r\n");
}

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
  WriteFile("C:\\db", "L1=a\r\n");
  Data::ClearCaches();
  Data::RemoveSerial("C:\\db", "L", " A ");
  EXPECT_EQ(ReadFile("C:\\db"), "");
}

TEST_F(SerialsTest, FindSerialIgnoresCaseAndTakesThePrefixAnywhere) {
  WriteFile("C:\\db", "DataBank1 = c:\\other\r\nDataBank2 = c:\\data\\x\r\n");
  EXPECT_EQ(Data::FindSerial("C:\\db", "databank", "C:\\DATA\\X"), "DataBank2");
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "databank", "C:\\DATA\\X"), 2);
  EXPECT_EQ(Data::FindSerial("C:\\db", "Bank", "c:\\data\\x"), "DataBank2");
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "Bank", "c:\\data\\x"), 0);
  EXPECT_EQ(Data::FindSerialNumber("C:\\db", "DataBank", "nothing"), 0);
  EXPECT_EQ(LogMessages().front(), "Database C:\\db serial 1 FindSerial ==>> [DataBank2]");
}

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

TEST_F(SerialsTest, RemoveAllSerialsNeverLeavesAHalfWrittenDatabank) {
  CheckEveryFault("C:\\Data\\db", "Slot1=a\r\nKeep=1\r\nSlot2=b\r\n", "Keep=1\r\n",
                  [] { Data::RemoveAllSerials("C:\\Data\\db", "Slot"); });
}

TEST_F(SerialsTest, SimpleAddSerialLeavesOneLineAtTheEnd) {
  WriteFile("C:\\db", "Slot5=old\r\nOther=1\r\nslot5 = older\r\n");
  Data::SimpleAddSerial("C:\\db", " Slot ", "x", 5);
  EXPECT_EQ(ReadFile("C:\\db"), "Other=1\r\nSlot5=x\r\n");
  EXPECT_EQ(LogMessages().back(), "Database C:\\db serial 1 SimpleAddSerial [ Slot ], [x]");
  Data::SimpleAddSerial("C:\\new", "Slot", " y ", 2);
  EXPECT_EQ(ReadFile("C:\\new"), "Slot2= y \r\n");
}

TEST(SerialNumberOfKey, Table) {
  struct Case {
    const char* key;
    long number;
  } cases[] = {{"DataBank12", 12}, {"Item", 0},   {"12", 12},    {"", 0},      {"Level-3", -3},
               {"Ver2.5", 2},      {"Ver3.5", 4}, {"a_[b]7", 7}, {"X 12", 12}, {"Name-", 0}};
  for (const Case& c : cases) EXPECT_EQ(Data::SerialNumberOfKey(c.key), c.number) << c.key;
  EXPECT_THROW(Data::SerialNumberOfKey("Big99999999999"), platform::Error);
}
