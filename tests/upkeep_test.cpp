/*
 * Tests the STATUS size check and the EnsureRunning wait against a real second program,
 * upkeep_helper, linked into C:\Prog and started from its path entry. MakeStatus builds a STATUS
 * databank of an exact size that names the helper. Script passes the helper its steps through
 * NUVIK_UPKEEP_SCRIPT, which a started child process inherits. InitStatus checks the size only
 * when Upkeep is installed. Above 30720 bytes it raises a warning box into boxes_, starts the
 * helper unless it already runs, and waits while it runs or while the databank stays at 51200
 * bytes or more.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Process.h"
#include "tests/RunProgram.h"
#include "tests/StatusWorld.h"

using Messages = std::vector<std::string>;

// The family's upkeep program is a real second program here (upkeep_helper),
// started through RunApplication from its path entry; its script says when
// it registers, how it shrinks the STATUS databank and when it unregisters.
class UpkeepTest : public StatusWorld {
 protected:
  void SetUp() override {
    StatusWorld::SetUp();
    std::filesystem::create_symlink(UPKEEP_HELPER, Host("C:\\Prog\\upkeep_helper"));
  }
  void TearDown() override {
    ::unsetenv("NUVIK_UPKEEP_SCRIPT");
    StatusWorld::TearDown();
  }

  // A STATUS databank of exactly `size` bytes that names the upkeep program.
  void MakeStatus(size_t size, const std::string& upkeep_running = "No") {
    std::string text = "Upkeep path=C:\\Prog\\upkeep_helper.EXE\r\nUpkeep running=" + upkeep_running + "\r\n";
    // Junk lines of 38 or more bytes are added while more than 50 bytes remain to fill. A single
    // Last line then makes up the rest exactly, with 7 bytes of overhead ("Last=" and CRLF).
    for (int n = 1; text.size() + 50 < size; ++n) {
      std::string line = "Junk" + std::to_string(n) + "=" + std::string(30, 'x') + "\r\n";
      text += line;
    }
    // Example: the two Upkeep lines take 58 bytes. For size 100, 58 + 50 is not below 100, so no
    // Junk line is added, and Last gets 100 - 58 - 7 = 35 y's, giving exactly 100 bytes.
    text += "Last=" + std::string(size - text.size() - 7, 'y') + "\r\n";
    ASSERT_EQ(text.size(), size);
    WriteFile("C:\\Shared\\STATUS", text);
  }

  void Script(const std::string& script) { ::setenv("NUVIK_UPKEEP_SCRIPT", script.c_str(), 1); }

  bool UpkeepRegistered() {
    return ReadFile("C:\\Shared\\STATUS").find("Upkeep running=Yes") != std::string::npos;
  }

  void WaitUntilRegistered() {
    // Polls every 10 ms for up to 1000 tries, about ten seconds, before the assertion.
    for (int i = 0; i < 1000 && !UpkeepRegistered(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(UpkeepRegistered());
  }

  bool Has(const Messages& log, const std::string& message) { return Count(log, message) > 0; }
};

TEST_F(UpkeepTest, ExactlyTheLimitPassesWithoutMessage) {
  // Exactly 30720 bytes is within the limit: no box, no start, only the size line.
  MakeStatus(30720);
  STATUS::InitStatus();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(StatusLog(),
            (Messages{"Located STATUS databank in [C:\\Shared\\STATUS]",
                      "Determined if [Upkeep] is installed as [True]", "Databank size [30720]", ""}));
}

TEST_F(UpkeepTest, NoUpkeepProgramNoSizeCheck) {
  // A blank Upkeep path means not installed, so even a 40000-byte databank is never measured.
  WriteFile("C:\\Shared\\STATUS", "Upkeep path=\r\n" + std::string(40000, '#') + "\r\n");
  STATUS::InitStatus();
  EXPECT_EQ(StatusLog(), (Messages{"Located STATUS databank in [C:\\Shared\\STATUS]",
                                   "Determined if [Upkeep] is installed as [False]", ""}));
}

TEST_F(UpkeepTest, OneByteOverStartsTheUpkeepAndWaitsForIt) {
  MakeStatus(30721);
  // The helper registers after 0.2 s, shrinks STATUS to at most 20000 bytes, stays registered 2.5
  // s and then unregisters. InitStatus returns only after all of that.
  Script("wait 0.2;register;shrink 20000;wait 2.5;unregister");
  STATUS::InitStatus();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "NUVIK STATUS subsystem");
  EXPECT_TRUE(boxes_[0].warning);
  EXPECT_EQ(boxes_[0].text.substr(0, 69),
            "The STATUS databank size has been determined to be too big (over 30k)");
  EXPECT_NE(boxes_[0].text.find("application to stop responding. \r\n\r\nThis application will now wait"),
            std::string::npos);
  EXPECT_TRUE(platform::EndsWith(boxes_[0].text, "resume loading.\r\n\r\nPress OK to begin."));
  Messages log = StatusLog();
  EXPECT_TRUE(Has(log, "Databank size [30721]"));
  EXPECT_TRUE(Has(log, "Problem. Starting Upkeep program."));
  EXPECT_TRUE(Has(log, "Running application [Upkeep] (path is [C:\\Prog\\upkeep_helper.EXE]) in state [6]"));
  EXPECT_TRUE(Has(log, " App now running!"));
  EXPECT_GE(Count(log, "Waiting..."), 1);
  // The finish line comes only once the helper has unregistered, followed by the blank closing
  // line.
  EXPECT_EQ(log[log.size() - 2], "Upkeep program finnished.");
  EXPECT_EQ(log.back(), "");
  EXPECT_LE(ReadFile("C:\\Shared\\STATUS").size(), 20000u);
  EXPECT_FALSE(UpkeepRegistered());
}

TEST_F(UpkeepTest, WaitGoesOnWhileTheDatabankStaysAtFiftyKilobytesOrMore) {
  MakeStatus(60000);
  // Finished but still too big; a later repair brings it below 51200 bytes.
  Script("register;shrink 52000;wait 2.5;unregister;wait 2.5;shrink 40000");
  STATUS::InitStatus();
  Messages log = StatusLog();
  // At 52000 bytes the databank is still over 51200 after the unregister, so waiting goes on into
  // the second shrink.
  EXPECT_GE(Count(log, "Waiting..."), 2);
  EXPECT_EQ(log[log.size() - 2], "Upkeep program finnished.");
  size_t size = ReadFile("C:\\Shared\\STATUS").size();
  EXPECT_LT(size, 51200u);
  EXPECT_GT(size, 30720u);  // below 51200 counts as repaired
}

TEST_F(UpkeepTest, AlreadyRunningUpkeepIsNotStartedAgain) {
  MakeStatus(35000);
  Script("register;wait 1.5;shrink 20000;unregister");
  // Started directly rather than through RunApplication, and waited for until registered, so
  // InitStatus finds Upkeep already running.
  platform::StartProgram("C:\\Prog\\upkeep_helper", 6);
  WaitUntilRegistered();
  STATUS::InitStatus();
  Messages log = StatusLog();
  EXPECT_TRUE(Has(log, "Determined if [Upkeep] is running as [True]"));
  // No "Running application" line: an upkeep that is already running is only waited for, never
  // started again.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& m) { return m.rfind("Running application", 0) == 0; }),
            0);
  EXPECT_EQ(log[log.size() - 2], "Upkeep program finnished.");
  EXPECT_FALSE(UpkeepRegistered());
}

TEST_F(UpkeepTest, EnsureRunningNotInstalledAndAlreadyRunning) {
  WriteFile("C:\\Shared\\STATUS", "Tool running=Yes\r\nTool path=C:\\Prog\\tool.EXE\r\n");
  STATUS::State().StatusDatabank = "C:\\Shared\\STATUS";
  // Missing stops at the installed check. Tool, already Yes, is reported running without being
  // started.
  STATUS::EnsureRunning("Missing", 1);
  STATUS::EnsureRunning("Tool", 1);
  EXPECT_EQ(StatusLog(), (Messages{"Supposed to make sure [Missing] is running...",
                                   "Determined if [Missing] is installed as [False]", " App not installed",
                                   "Supposed to make sure [Tool] is running...",
                                   "Determined if [Tool] is installed as [True]",
                                   "Determined if [Tool] is running as [True]", " App now running!"}));
}

TEST_F(UpkeepTest, EnsureRunningWhenTheApplicationRegistersAtOnce) {
  MakeStatus(100);
  STATUS::State().StatusDatabank = "C:\\Shared\\STATUS";
  Script("register");
  // Hold the client right after the start until the program has registered,
  // so that the check that follows the start finds it running.
  bool held = false;
  // Fires only once, before the first STATUS.log write after the not-running line, which comes
  // after the start. It blocks the client there until the helper's registration shows in the
  // databank.
  host_.before_call = [&](platform::FaultHost::Operation op, const std::string& path) {
    if (held || op != platform::FaultHost::kWrite || !platform::EndsWith(path, "/STATUS.log")) return;
    Messages log = StatusLog();
    if (!log.empty() && log.back() == " App found not to be running") {
      held = true;
      WaitUntilRegistered();
    }
  };
  STATUS::EnsureRunning("Upkeep", 6);
  // Cleared so later host calls in this test are not held.
  host_.before_call = nullptr;
  Messages log = StatusLog();
  EXPECT_TRUE(Has(log, " App found not to be running"));
  EXPECT_TRUE(Has(log, "Running application [Upkeep] (path is [C:\\Prog\\upkeep_helper.EXE]) in state [6]"));
  // No waiting line: the first check after the start already finds the application running.
  EXPECT_FALSE(Has(log, " App not yet running, waiting..."));
  EXPECT_EQ(log.back(), " App now running!");
}

TEST_F(UpkeepTest, EnsureRunningWaitsPassByPassForALateRegistration) {
  MakeStatus(100);
  STATUS::State().StatusDatabank = "C:\\Shared\\STATUS";
  Script("wait 3;register");
  STATUS::EnsureRunning("Upkeep", 6);
  Messages log = StatusLog();
  auto waiting = std::find(log.begin(), log.end(), " App not yet running, waiting...");
  ASSERT_NE(waiting, log.end());
  // The not-running checks after the waiting line, plus the final running check, give the passes.
  // A 3-second delay at about a second per pass gives 2 to 5.
  long passes = std::count(waiting, log.end(), "Determined if [Upkeep] is running as [False]") + 1;
  EXPECT_GE(passes, 2);  // about three passes of about a second each
  EXPECT_LE(passes, 5);
  EXPECT_EQ(log.back(), " App now running!");
}

TEST_F(UpkeepTest, NuvikPrintsTheUpkeepMessageToStandardError) {
  MakeStatus(31000);
  Script("register;shrink 20000;wait 2.5;unregister");
  // The real nuvik binary prints the box to standard error as "nuvik: <title>: <text>" and still
  // exits 0 once the helper has shrunk the databank.
  ProgramResult result = RunProgram(NUVIK_BINARY, {"--log", "init-status"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find(
                "nuvik: NUVIK STATUS subsystem: The STATUS databank size has been determined to be too big"),
            std::string::npos)
      << result.err;
  EXPECT_LE(ReadFile("C:\\Shared\\STATUS").size(), 20000u);
}
