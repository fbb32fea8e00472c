/*
 * Tests start-up of the Data and File modules. The temporary directory comes from the "Temporary
 * path" entry of C:\FileLoc. Without that entry it falls back to NUVIK, then TEMP, then TMP, then
 * the program folder, and the fallback is written back into C:\FileLoc. The tests also check that
 * the Initialising guard in each module's State() is off after a failed start-up, so the next call
 * tries again. Faults are injected by a FaultHost installed through ScopedHost for the test's
 * scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/FaultHost.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class StartupTest : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    Logs::RotateIoLog(false);
  }
};

TEST_F(StartupTest, SettingPresentIsTakenAndNothingIsWritten) {
  WriteFile("C:\\FileLoc", "Temporary path = D:\\Work\r\n");
  ::setenv("NUVIK", "C:\\Ignored", 1);
  // With the entry present NUVIK is ignored, C:\FileLoc is left byte for byte, and only the query
  // and start-up lines are logged.
  Data::InitDatabankAccess();
  EXPECT_EQ(Data::State().tempdir, "D:\\Work");
  EXPECT_EQ(Data::State().runpath, "C:\\Prog");
  EXPECT_FALSE(Data::State().Initialising);
  EXPECT_EQ(ReadFile("C:\\FileLoc"), "Temporary path = D:\\Work\r\n");
  EXPECT_EQ(LogMessages(),
            (Messages{"Database C:\\FileLoc serial 1 Query [Temporary path] ==>> [D:\\Work]",
                      "Innitialized databank access with tempdir [D:\\Work], runpath [C:\\Prog]", "   "}));
}

// A start-up that fails (C:\FileLoc cannot be read) leaves neither module's
// guard on: the next call starts the module again, and its swap paths lie in
// the temporary directory, not at the root of the drive.
TEST_F(StartupTest, AFailedStartUpIsTriedAgainByTheNextCall) {
  WriteFile("C:\\FileLoc", "Temporary path = C:\\Work\r\n");
  platform::FaultHost host;
  platform::ScopedHost installed(host);
  // The first open of a FileLoc path fails with EIO, so the start-up inside ResolveDatabank
  // throws. The second call meets no armed fault and completes.
  host.FailNth(platform::FaultHost::kOpen, 1, EIO, "FileLoc");
  EXPECT_THROW(Data::ResolveDatabank("C:\\Data\\bank"), platform::Error);
  EXPECT_FALSE(Data::State().Initialising);
  Data::ResolveDatabank("C:\\Data\\bank");
  EXPECT_EQ(Data::State().tempdir, "C:\\Work");
  host.Heal();
  Data::ClearCaches();
  // Armed again after Heal and ClearCaches, so File's own start-up meets the same single failed
  // open.
  host.FailNth(platform::FaultHost::kOpen, 1, EIO, "FileLoc");
  EXPECT_THROW(File::ResolveFilePath("orders.pof"), platform::Error);
  EXPECT_FALSE(File::State().Initialising);
  File::ResolveFilePath("orders.pof");
  // After the retry both modules hold the temporary directory read from C:\FileLoc.
  EXPECT_EQ(File::State().tempdir, "C:\\Work");
}

TEST_F(StartupTest, EnvironmentFallbacksAreWrittenBack) {
  struct Case {
    const char* nuvik;
    const char* temp;
    const char* tmp;
    std::string chosen;
  } cases[] = {
      {"C:\\N", "C:\\T", "C:\\M", "C:\\N"},
      {nullptr, "C:\\Temp", "C:\\M", "C:\\Temp"},
      {nullptr, nullptr, "C:\\M", "C:\\M"},
      {nullptr, nullptr, nullptr, "C:\\Prog"},
  };
  // NUVIK wins over TEMP and TMP, TEMP wins over TMP, and with none of the three set the program
  // folder C:\Prog is used.
  for (const Case& c : cases) {
    WriteFile("C:\\FileLoc", "Other=1\r\n");
    // State is reset on each pass so InitDatabankAccess starts afresh instead of keeping the
    // previous case's tempdir.
    Data::State() = {};
    Logs::LogSwitches().IoLogEnabled = true;
    for (auto [name, value] : {std::pair{"NUVIK", c.nuvik}, {"TEMP", c.temp}, {"TMP", c.tmp}})
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    Data::InitDatabankAccess();
    EXPECT_EQ(Data::State().tempdir, c.chosen);
    // The chosen folder is appended after the existing entries as a new line with no spaces around
    // '='.
    EXPECT_EQ(ReadFile("C:\\FileLoc"), "Other=1\r\nTemporary path=" + c.chosen + "\r\n");
  }
}

TEST_F(StartupTest, EmptySettingCountsAsAbsent) {
  // An empty value counts as absent. The written-back file drops the empty entry and appends the
  // new one at the end.
  WriteFile("C:\\FileLoc", "Temporary path =\r\nOther=1\r\n");
  ::setenv("TEMP", "C:\\Temp", 1);
  Data::InitDatabankAccess();
  EXPECT_EQ(Data::State().tempdir, "C:\\Temp");
  EXPECT_EQ(ReadFile("C:\\FileLoc"), "Other=1\r\nTemporary path=C:\\Temp\r\n");
}

TEST_F(StartupTest, MissingFileLocIsCreatedWithOneLine) {
  ::setenv("TEMP", "C:\\Temp", 1);
  Data::InitDatabankAccess();
  EXPECT_EQ(ReadFile("C:\\FileLoc"), "Temporary path=C:\\Temp\r\n");
  Messages log = LogMessages();
  // When the databank does not exist the serial field in the log line is empty.
  EXPECT_EQ(log.front(), "Database C:\\FileLoc serial  Query [Temporary path] ==>> DATABANK NOT FOUND!!");
  EXPECT_EQ(log[1], "Database C:\\FileLoc serial  Set [Temporary path], [C:\\Temp]");
  EXPECT_EQ(log[2], " Methods: Appending. ");
}

TEST_F(StartupTest, FirstUseInsideAQueryResolvesAgainstTheProgramDirectory) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  WriteFile("C:\\Prog\\STATUS", "App=1\r\n");
  // A bare name is resolved against the program folder C:\Prog, and the first query starts up
  // databank access on the way.
  EXPECT_EQ(Data::Query("STATUS", "App"), "1");
  EXPECT_EQ(Data::State().tempdir, "C:\\Temp");
  EXPECT_EQ(LogMessages().back(), "Database STATUS serial 1 Query [App] ==>> [1]");
}

TEST_F(StartupTest, UnreadableFileLocStopsTheStartUpAndLeavesTheGuardOff) {
  MakeFolder("C:\\FileLoc");  // a folder: not a databank, and no file can be made there
  ::setenv("TEMP", "C:\\Temp", 1);
  // The start-up throws, and the guard is off again, so a later call may retry.
  EXPECT_THROW(Data::InitDatabankAccess(), platform::Error);
  EXPECT_FALSE(Data::State().Initialising);
}
