/*
 * Runs nuvik with parts of its setup missing and checks that the error names the real Windows
 * path, its host path under root_, and, for a missing folder, a mkdir line for that folder. Each
 * case first resets C:\FileLoc, the NUVIK variable and C:\Prog, so no state is carried from one
 * case to the next. Further tests cover start errors of run and ensure-running, and the Pulse
 * value written to STATUS.log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/Nuvik.h"

// Through nuvik: errors name the file or folder that is really missing, with
// its host path, and start errors name the application and the path.
TEST_F(Nuvik, ErrorsNameWhatIsReallyMissing) {
  struct Case {
    const char* situation;
    const char* file_loc;  // C:\FileLoc, or null for none
    const char* nuvik;     // the NUVIK variable, or null
    bool program_folder;   // whether C:\Prog exists
    std::vector<std::string> arguments;
    std::string windows;  // the error line up to the host path
    std::string host;
  } cases[] = {
      {"NUVIK names a missing folder",
       nullptr,
       "C:\\NoSuch",
       true,
       {"set", "C:\\D\\db", "a", "longer"},
       "nuvik: set: link: path not found: C:\\NoSuch\\DSP.D.db.TMP",
       "/C/NoSuch/DSP.D.db.TMP"},
      {"Temporary path names a folder that is gone",
       "Temporary path=C:\\Gone\r\n",
       nullptr,
       true,
       {"remove", "C:\\D\\db", "a"},
       "nuvik: remove: link: path not found: C:\\Gone\\DSP.D.db.TMP",
       "/C/Gone/DSP.D.db.TMP"},
      {"program folder missing for register",
       nullptr,
       nullptr,
       false,
       {"register", "App"},
       "nuvik: register: open: path not found: C:\\Prog\\STATUS",
       "/C/Prog/STATUS"},
      {"program folder missing for the log",
       "Temporary path=C:\\Temp\r\n",
       nullptr,
       false,
       {"--log", "query", "C:\\D\\db", "a"},
       "nuvik: query: open: path not found: C:\\Prog\\Database_IO.log",
       "/C/Prog/Database_IO.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    std::filesystem::remove(Host("C:\\FileLoc"));
    if (c.file_loc) WriteFile("C:\\FileLoc", c.file_loc);
    // The environment belongs to the whole process, so NUVIK is set or cleared on every case and
    // cleared after the loop.
    if (c.nuvik)
      ::setenv("NUVIK", c.nuvik, 1);
    else
      ::unsetenv("NUVIK");
    // The folder is removed and, where the case wants it, made again.
    std::filesystem::remove_all(Host("C:\\Prog"));
    if (c.program_folder) MakeFolder("C:\\Prog");
    WriteFile("C:\\D\\db", "a=1\r\n");
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 1);
    // With the way out: the missing folder, made by the user.
    std::string folder = root_ + std::string(c.host).substr(0, std::string(c.host).find_last_of('/'));
    EXPECT_EQ(result.err, c.windows + " (" + root_ + c.host + ") (the folder " + folder +
                              " is missing, and nuvik makes no folders: mkdir -p '" + folder + "')\n");
    // Each command fails before it writes, so the databank keeps "a=1\r\n".
    EXPECT_EQ(ReadFile("C:\\D\\db"), "a=1\r\n");
  }
  ::unsetenv("NUVIK");
}

TEST_F(Nuvik, StartErrorsNameTheApplicationAndThePath) {
  // STATUS points to C:\Temp\STATUS, which gives Text a path to a text file; Missing has no entry
  // at all.
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  WriteFile("C:\\Temp\\STATUS", "Text path=C:\\Apps\\notes.txt\r\n");
  WriteFile("C:\\Apps\\notes.txt", "text");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"run", "Missing", "1"},
       "nuvik: run: start: the application Missing has no path entry: C:\\Temp\\STATUS (" + root_ +
           "/C/Temp/STATUS)\n"},
      {{"run", "Text", "1"},
       "nuvik: run: start: application Text: not an executable program file: "
       "C:\\Apps\\notes.txt (" +
           root_ + "/C/Apps/notes.txt)\n"},
      {{"ensure-running", "Text", "1"},
       "nuvik: ensure-running: start: application Text: not an executable "
       "program file: C:\\Apps\\notes.txt (" +
           root_ + "/C/Apps/notes.txt)\n"},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(Nuvik, PulseLineInPlainDecimal) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  WriteFile("C:\\Temp\\STATUS", "Pulse=0.00001\r\n");
  ProgramResult small = Run({"--log", "pulse"});
  EXPECT_EQ(small.out, "0\n");
  // The log keeps the value as read, with a leading blank, while the command prints 0.
  EXPECT_EQ(LogMessages("C:\\Prog\\STATUS.log").back(), "Retrieved NUVIK Pulse as [ 0.00001]");
  WriteFile("C:\\Temp\\STATUS", "Pulse=123456789012345678\r\n");
  ProgramResult large = Run({"--log", "pulse"});
  EXPECT_EQ(large.status, 1);
  // 123456789012345678 has more digits than a double holds, so the nearest double,
  // 123456789012345680, is logged in plain digits with no exponent.
  EXPECT_EQ(LogMessages("C:\\Prog\\STATUS.log").back(), "Retrieved NUVIK Pulse as [ 123456789012345680]");
}
