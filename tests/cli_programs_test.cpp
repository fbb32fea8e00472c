#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/Nuvik.h"

// Programs that nuvik starts, and the program directory of nuvik itself.
class NuvikPrograms : public Nuvik {
 protected:
  void SetUp() override {
    Nuvik::SetUp();
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  }

  void Script(const std::string& windows_path, const std::string& body) {
    WriteFile(windows_path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(Host(windows_path), std::filesystem::perms(0755));
  }

  // The content of a file that a started program writes, once it is there.
  std::string Await(const std::string& windows_path) {
    for (int i = 0; i < 500 && ReadFile(windows_path).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(windows_path);
  }
};

// The started program registers itself and keeps running long after nuvik
// has ended; a caller that captures nuvik's output and errors must not wait
// for it, and the program must not take nuvik's program directory for its own.
TEST_F(NuvikPrograms, CapturingCallerDoesNotWaitAndTheProgramDirectoryIsNotPassedOn) {
  Script("C:\\Apps\\lingers",
         "echo \"${NUVIK_PROGRAM_DIR-unset} $(readlink /proc/$$/fd/2)\" > env.tmp; mv env.tmp env;"
         " \"$NUVIK_TEST_BINARY\" register Lingers; echo $$ > pid; exec sleep 30");
  ::setenv("NUVIK_TEST_BINARY", NUVIK_BINARY, 1);
  for (const char* command : {"run", "ensure-running"}) {
    SCOPED_TRACE(command);
    WriteFile("C:\\Temp\\STATUS", "Lingers path=C:\\Apps\\lingers\r\n");
    std::filesystem::remove(Host("C:\\Apps\\env"));
    std::filesystem::remove(Host("C:\\Apps\\pid"));
    auto start = std::chrono::steady_clock::now();
    ProgramResult result = RunProgram(
        "/bin/sh",
        {"-c", "out=$(timeout 20 \"$0\" \"$1\" Lingers 6 2>&1); echo \"$?$out\"", NUVIK_BINARY, command});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.out, "0\n");
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(Await("C:\\Apps\\env"), "unset /dev/null\n");
    ::kill(std::stoi(Await("C:\\Apps\\pid")), SIGKILL);
    std::string status = ReadFile("C:\\Temp\\STATUS");
    EXPECT_EQ(status.find("Lingers path=C:\\Prog\\"), std::string::npos) << status;
  }
  ::unsetenv("NUVIK_TEST_BINARY");
}

TEST_F(NuvikPrograms, ExeFallbackOnlyForAMissingFile) {
  Script("C:\\Apps\\tool", "echo tool > started");
  WriteFile("C:\\Apps\\tool.EXE", "not a program");
  Script("C:\\Apps\\bare", "echo bare > bare-started");
  WriteFile("C:\\Temp\\STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nBare path=C:\\Apps\\bare.EXE\r\n");
  ProgramResult refused = Run({"run", "Tool", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("not an executable program file: C:\\Apps\\tool.EXE"), std::string::npos)
      << refused.err;
  ProgramResult fallback = Run({"run", "Bare", "1"});
  EXPECT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_EQ(Await("C:\\Apps\\bare-started"), "bare\n");
  EXPECT_FALSE(Exists("C:\\Apps\\started"));
}

// A copy of nuvik in a system folder keeps its files in C:\NUVIK\<name>; a
// copy in an ordinary writable folder keeps them beside itself.
TEST_F(NuvikPrograms, ProgramDirectoryIsNeverASystemFolder) {
  ::unsetenv("NUVIK_PROGRAM_DIR");
  for (const char* base : {"/tmp", "/var/tmp"}) {
    SCOPED_TRACE(base);
    std::string pattern = std::string(base) + "/nuvik-program-XXXXXX";
    std::string folder = ::mkdtemp(pattern.data());
    std::filesystem::copy_file(NUVIK_BINARY, folder + "/nuvik");
    std::filesystem::permissions(folder + "/nuvik", std::filesystem::perms(0755));
    ProgramResult result = RunProgram(folder + "/nuvik", {"resolve", "x"});
    std::filesystem::remove_all(folder);
    bool system = std::string(base) == "/var/tmp";
    std::string windows_folder = "Z:" + folder;
    std::replace(windows_folder.begin(), windows_folder.end(), '/', '\\');
    EXPECT_EQ(result.out, (system ? std::string("C:\\NUVIK\\nuvik") : windows_folder) + "\\x\n")
        << result.err;
    EXPECT_EQ(std::filesystem::is_symlink(Host("C:\\NUVIK\\nuvik\\nuvik")), system);
  }
}

// A program that never registers: --timeout ends the wait with an error that
// names the application; a bad timeout is a rejected word.
TEST_F(NuvikPrograms, EnsureRunningGivesUpAfterItsTimeout) {
  Script("C:\\Apps\\silent", "exit 0");
  WriteFile("C:\\Temp\\STATUS", "Silent path=C:\\Apps\\silent\r\n");
  auto start = std::chrono::steady_clock::now();
  ProgramResult result = Run({"ensure-running", "--timeout", "2", "Silent", "6"});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "nuvik: ensure-running: wait: Silent did not register within 2 seconds\n");
  EXPECT_GE(seconds, 2.0);
  EXPECT_LT(seconds, 15.0);
  EXPECT_EQ(Run({"ensure-running", "--timeout", "soon", "Silent", "6"}).status, 2);
}
