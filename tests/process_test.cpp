/*
 * Tests that platform::StartProgram starts a program detached, and which file it picks, and checks
 * platform::IsSystemFolder against a table. ProcessTest writes shell scripts into C:\Apps with
 * Script and starts them with StartProgram, which returns without waiting. AwaitTrace therefore
 * polls for a ".done" marker, which each script touches only after writing its trace file, so the
 * trace is read whole.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Environment.h"
#include "platform/Error.h"
#include "tests/World.h"

// Programs started by StartProgram are small shell scripts in C:\Apps that
// leave a trace file beside themselves.
class ProcessTest : public World {
 protected:
  // The mode is 0755 or 0644; the non-executable form lets a case check that StartProgram refuses
  // a file it cannot run.
  void Script(const std::string& windows_path, const std::string& body, bool executable = true) {
    WriteFile(windows_path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(Host(windows_path),
                                 executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
  }

  // The trace file's content once the started program has written it whole.
  std::string AwaitTrace(const std::string& windows_path) {
    std::string done = windows_path + ".done";
    // Polls at most 500 times, 10 ms apart, about five seconds; if the marker never appears, "(not
    // written)" makes the caller's comparison fail.
    for (int i = 0; i < 500 && !Exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(done) ? ReadFile(windows_path) : "(not written)";
  }
};

TEST_F(ProcessTest, StartedProgramHasNullStreamsItsFolderAndNoProgramDirectory) {
  MakeFolder("C:\\Apps");
  // The script prints where its descriptors 0 to 2 point, its working folder and two environment
  // values; "${NUVIK_PROGRAM_DIR-unset}" prints "unset" only when the variable is not set at all.
  Script("C:\\Apps\\tool",
         "echo \"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2) $(pwd)"
         " style=$NUVIK_WINDOW_STYLE program_dir=${NUVIK_PROGRAM_DIR-unset}\" > trace; touch trace.done");
  platform::StartProgram("C:\\Apps\\tool", 3);
  // "style=3" echoes the second argument given to StartProgram.
  EXPECT_EQ(AwaitTrace("C:\\Apps\\trace"),
            "/dev/null /dev/null /dev/null " + Host("C:\\Apps") + " style=3 program_dir=unset\n");
}

TEST_F(ProcessTest, ExeFallbackOnlyWhenTheNamedFileDoesNotExist) {
  struct Case {
    const char* name;
    bool exe_exists;
    bool exe_executable;
    bool bare_exists;
    const char* started;  // the file that ran, or the error's text
  } cases[] = {
      {"tool.EXE", false, false, true, "tool"},
      {"tool.exe", false, false, true, "tool"},
      {"tool.EXE", true, true, true, "tool.EXE"},
      {"tool.EXE", true, false, true, "start: not an executable program file: C:\\Apps\\tool.EXE"},
      {"tool.EXE", false, false, false, "start: file not found: C:\\Apps\\tool.EXE"},
      {"tool", false, false, true, "tool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.exe_exists ? " exists" : " missing"));
    // Each case starts from an empty C:\Apps, so no script or trace of an earlier case remains.
    std::filesystem::remove_all(Host("C:\\Apps"));
    MakeFolder("C:\\Apps");
    if (c.exe_exists)
      Script("C:\\Apps\\" + std::string(c.name), "echo EXE > trace; touch trace.done", c.exe_executable);
    if (c.bare_exists) Script("C:\\Apps\\tool", "echo bare > trace; touch trace.done");
    std::string outcome;
    try {
      platform::StartProgram("C:\\Apps\\" + std::string(c.name), 1);
      std::string trace = AwaitTrace("C:\\Apps\\trace");
      // Turns the trace into the name that ran: "EXE\n" gives the case's own name, "bare\n" gives
      // "tool", and anything else is kept as it is.
      outcome = trace == "EXE\n" ? c.name : trace == "bare\n" ? "tool" : trace;
    } catch (const platform::Error& error) {
      // Only a prefix of the error text, as long as the expected text, is kept, so the message may
      // carry more after it.
      outcome = std::string(error.what()).substr(0, std::string(c.started).size());
    }
    EXPECT_EQ(outcome, c.started);
  }
}

TEST(ProgramDirectory, SystemFoldersNeverServe) {
  struct Case {
    const char* folder;
    bool system;
  } cases[] = {
      {"/usr/local/bin", true}, {"/usr/bin", true},  {"/usr", true},
      {"/bin", true},           {"/sbin", true},     {"/lib/x", true},
      {"/opt/nuvik/bin", true}, {"/etc", true},      {"/var/tmp/x", true},
      {"/snap/bin", true},      {"/usrx", false},    {"/home/u/bin", false},
      {"/tmp/usr", false},      {"/optical", false}, {"/", false},
      {"/srv/nuvik", false},
  };
  // Under this table a folder counts as system by whole path parts: "/usrx", "/optical" and
  // "/tmp/usr" do not count, and neither does "/".
  for (const Case& c : cases) EXPECT_EQ(platform::IsSystemFolder(c.folder), c.system) << c.folder;
}
