/*
 * Tests the STATUS module against a STATUS databank that StatusWorld places at C:\Shared\STATUS.
 * It covers locating the databank, registering and unregistering an application, additional
 * information, the running and installed checks, the Pulse setting and launching a program from
 * its path entry. Entries are keyed "<app> <field>", for example "VESK running". Most checks read
 * both the databank file and the lines StatusLog() returns. Data::ClearCaches() follows each
 * direct rewrite of a databank that the code under test may already have read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/StatusWorld.h"

using Messages = std::vector<std::string>;

class StatusTest : public StatusWorld {};

TEST_F(StatusTest, InitStatusWithAndWithoutTheEntry) {
  STATUS::InitStatus();
  EXPECT_EQ(STATUS::State().StatusDatabank, "C:\\Shared\\STATUS");
  EXPECT_EQ(StatusLog(), (Messages{"Located STATUS databank in [C:\\Shared\\STATUS]",
                                   "Determined if [Upkeep] is installed as [False]", ""}));
  // Once FileLoc holds a temporary path but no STATUS entry, InitStatus places STATUS in that
  // folder and writes the choice back as a new FileLoc line.
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  Data::ClearCaches();
  STATUS::InitStatus();
  EXPECT_EQ(STATUS::State().StatusDatabank, "C:\\Temp\\STATUS");
  EXPECT_EQ(ReadFile("C:\\FileLoc"), "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
}

TEST_F(StatusTest, RegistrationWritesFourEntriesAndReadsBack) {
  STATUS::RegisterApplication("VESK");
  std::string content = ReadFile("C:\\Shared\\STATUS");
  // "running=Yes" is the first entry, and the 19 bytes end in the V of the next VESK entry.
  EXPECT_EQ(content.substr(0, 19), "VESK running=Yes\r\nV");
  EXPECT_NE(content.find("VESK path=C:\\Prog\\" + platform::ProgramName() + ".EXE\r\n"), std::string::npos);
  EXPECT_NE(content.find("VESK last login date="), std::string::npos);
  Messages log = StatusLog();
  EXPECT_EQ(log.back(), "Registered application [VESK] at [C:\\Prog\\" + platform::ProgramName() + ".EXE]");
  STATUS::UnregisterApplication("VESK");
  std::string after = ReadFile("C:\\Shared\\STATUS");
  // Unregistering overwrites Yes with "No " in the same bytes, so the line keeps its length and
  // every later byte is unchanged.
  EXPECT_EQ(after.substr(0, 17), "VESK running=No \r");  // written in place, padded
  EXPECT_EQ(after.substr(18), content.substr(18));       // path, date and time stay
  EXPECT_EQ(StatusLog().back(), "Unregistered application [VESK]");
  // The application still counts as installed because its path entry remains.
  EXPECT_TRUE(STATUS::IsInstalled("VESK"));
  EXPECT_FALSE(STATUS::IsRunning("VESK"));
}

TEST_F(StatusTest, ReadBackIgnoresCaseAndBlanks) {
  // Stored values that differ in case or carry blanks still read back as Yes. Registration then
  // logs no retry and leaves the stored text as it was.
  for (const char* stored : {"yes", " YES "}) {
    WriteFile("C:\\Shared\\STATUS", std::string("App running =") + stored + "\r\n");
    Data::ClearCaches();
    // The log is cleared on each pass so the retry count covers that pass only.
    ClearLog("C:\\Prog\\STATUS.log");
    STATUS::RegisterApplication("App");
    Messages log = StatusLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& m) { return m.find("unsuccesfull") != std::string::npos; }),
              0);
    EXPECT_EQ(ReadFile("C:\\Shared\\STATUS").substr(0, 13 + std::string(stored).size()),
              std::string("App running =") + stored);
  }
}

TEST_F(StatusTest, RegistrationGivesUpWhenTheEntryNeverReadsYes) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Shared\\\r\n");  // Set writes nothing there
  try {
    STATUS::RegisterApplication("App");
    ADD_FAILURE() << "must not loop for ever";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.operation(), "RegisterApplication");
    EXPECT_NE(std::string(error.what()).find("after 100 attempts"), std::string::npos);
  }
  // Exactly kRegistrationAttempts retry lines, each showing the empty value read back, come before
  // the error.
  EXPECT_EQ(Count(StatusLog(), "Registration was unsuccesfull []. Retrying..."),
            STATUS::kRegistrationAttempts);
}

TEST_F(StatusTest, AdditionalInformationSharesTheFixedEntries) {
  STATUS::RegisterApplication("VESK");
  STATUS::RegisterAdditionalInformation("VESK", "Author", "Someone");
  // Lookup ignores case in both the application name and the item name.
  EXPECT_EQ(STATUS::RetrieveAdditionalInformation("vesk", "AUTHOR"), "Someone");
  EXPECT_EQ(STATUS::RetrieveAdditionalInformation("VESK", "Never"), "");
  EXPECT_EQ(StatusLog().back(), "Retrieved additional information (Never) for [VESK]: []");
  // An item named "running" writes the same entry IsRunning reads, so it can mark the application
  // as stopped.
  STATUS::RegisterAdditionalInformation("VESK", "running", "No");
  EXPECT_FALSE(STATUS::IsRunning("VESK"));
}

TEST_F(StatusTest, IsRunningAndIsInstalledTables) {
  struct Case {
    const char* running;
    bool is_running;
  } running_cases[] = {{"Yes", true},   {"YES", true}, {"  yes  ", true}, {"Y", false},
                       {"True", false}, {"1", false},  {nullptr, false}};
  // Only Yes counts as running, in any case and with surrounding blanks; Y, True, 1 and a missing
  // entry do not.
  for (const Case& c : running_cases) {
    WriteFile("C:\\Shared\\STATUS",
              c.running ? std::string("A running=") + c.running + "\r\n" : "Other=1\r\n");
    EXPECT_EQ(STATUS::IsRunning("A"), c.is_running) << (c.running ? c.running : "absent");
  }
  WriteFile("C:\\Shared\\STATUS", "A path=   \r\nB path=C:\\B.EXE\r\n");
  // A path entry of only blanks counts as not installed.
  EXPECT_FALSE(STATUS::IsInstalled("A"));
  EXPECT_TRUE(STATUS::IsInstalled("B"));
  EXPECT_EQ(StatusLog().back(), "Determined if [B] is installed as [True]");
}

TEST_F(StatusTest, RetrievePulse) {
  struct Case {
    const char* stored;
    long pulse;
    const char* shown;
  } cases[] = {{nullptr, 1000, " 1000"}, {"", 1000, " 1000"}, {"0", 1000, " 1000"}, {"abc", 1000, " 1000"},
               {"250", 250, " 250"},     {"2.5", 2, " 2.5"},  {"3.5", 4, " 3.5"},   {"-7", -7, "-7"}};
  // A missing, empty, zero or non-numeric Pulse gives 1000 and stores Pulse=1000. Fractions round
  // half to even (2.5 gives 2, 3.5 gives 4). The log shows the stored value, with a leading space
  // when it is not negative.
  for (const Case& c : cases) {
    WriteFile("C:\\Shared\\STATUS", c.stored ? std::string("Pulse=") + c.stored + "\r\n" : "");
    Data::ClearCaches();
    EXPECT_EQ(STATUS::RetrievePulse(), c.pulse) << (c.stored ? c.stored : "absent");
    EXPECT_EQ(StatusLog().back(), std::string("Retrieved NUVIK Pulse as [") + c.shown + "]");
    if (c.pulse == 1000) {
      EXPECT_EQ(Data::Query("C:\\Shared\\STATUS", "Pulse"), "1000");
    }
  }
  // A valid stored Pulse is not rewritten, so the file stays byte for byte.
  WriteFile("C:\\Shared\\STATUS", "Pulse=250\r\n");
  Data::ClearCaches();
  STATUS::RetrievePulse();
  EXPECT_EQ(ReadFile("C:\\Shared\\STATUS"), "Pulse=250\r\n");
}

TEST_F(StatusTest, PulseBeyondThirtyTwoBitsIsAnErrorThatNamesTheValue) {
  // The value is logged first; because it lies outside 32 bits, an error follows whose text names
  // it.
  WriteFile("C:\\Shared\\STATUS", "Pulse=99999999999\r\n");
  try {
    STATUS::RetrievePulse();
    ADD_FAILURE();
  } catch (const platform::Error& error) {
    EXPECT_NE(std::string(error.what()).find("99999999999"), std::string::npos) << error.what();
  }
  EXPECT_EQ(StatusLog().back(), "Retrieved NUVIK Pulse as [ 99999999999]");
}

TEST_F(StatusTest, PulseLineIsPlainDecimalWhateverTheMagnitude) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"123456789012345678", " 123456789012345680"},  // beyond 32 bits: an error after the line
      {"1000000000000000", " 1000000000000000"},
      {"1234567890123456.5", " 1234567890123456.5"},
      {"0.00001", " 0.00001"},
      {"-0.000012345", "-0.000012345"},
      {"2.5", " 2.5"},
      {"99999999999", " 99999999999"},
      {"0.1234567890123456789", " 0.123456789012346"},
  };
  // The logged value is always plain decimal, never exponent form, and digits beyond a double's
  // precision are lost: 123456789012345678 shows as ...680. Errors for values too large are caught
  // here because only the log line is checked.
  for (const Case& c : cases) {
    WriteFile("C:\\Shared\\STATUS", std::string("Pulse=") + c.stored + "\r\n");
    Data::ClearCaches();
    try {
      STATUS::RetrievePulse();
    } catch (const platform::Error&) {
    }
    EXPECT_EQ(StatusLog().back(), std::string("Retrieved NUVIK Pulse as [") + c.shown + "]") << c.stored;
  }
}

TEST_F(StatusTest, LocalIdAndDetermineOperations) {
  // With no Local ID entry the result is empty and is still logged.
  EXPECT_EQ(STATUS::RetrieveLocalID(), "");
  EXPECT_EQ(StatusLog().back(), "Retrieved local ID as []");
  WriteFile("C:\\Shared\\STATUS",
            "Local ID = 10.1.1.7\r\nA last login time=14:03:22\r\nA last login date=12-11-2023\r\n"
            "A path=C:\\A\\A.EXE\r\n");
  EXPECT_EQ(STATUS::RetrieveLocalID(), "10.1.1.7");
  EXPECT_EQ(STATUS::DetermineRunTime("A"), "14:03:22");
  EXPECT_EQ(STATUS::DetermineRunDate("A"), "12-11-2023");
  EXPECT_EQ(STATUS::DetermineRunPath("A"), "C:\\A\\A.EXE");
  Messages log = StatusLog();
  EXPECT_EQ(log[log.size() - 3], "Application [A]'s run time determined to be [14:03:22]");
  EXPECT_EQ(log[log.size() - 2], "Application [A]'s run date determined to be [12-11-2023]");
  EXPECT_EQ(log.back(), "Application [A]'s run path determined to be [C:\\A\\A.EXE]");
}

TEST_F(StatusTest, RunApplicationStartsTheProgramAndLogsTheStyle) {
  WriteFile("C:\\Shared\\STATUS",
            "Tool path=Z:\\bin\\true\r\nGone path=C:\\Nowhere\\gone.EXE\r\nBlank path=\r\n");
  // The program at the path entry is started in state 6, and the log records both path and state.
  STATUS::RunApplication("Tool", 6);
  EXPECT_EQ(StatusLog().back(), "Running application [Tool] (path is [Z:\\bin\\true]) in state [6]");
  size_t lines = StatusLog().size();
  EXPECT_THROW(STATUS::RunApplication("Gone", 1), platform::Error);
  EXPECT_THROW(STATUS::RunApplication("Blank", 1), platform::Error);
  // A missing program file or an empty path entry throws before any log line is written.
  EXPECT_EQ(StatusLog().size(), lines);  // no line for a failed start
}
