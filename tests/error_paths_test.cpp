#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Files.h"
#include "tests/StatusWorld.h"

// Errors name the file or folder that is really missing, and its host path.
class ErrorPaths : public StatusWorld {
 protected:
  std::string What(const std::function<void()>& call) {
    try {
      call();
    } catch (const platform::Error& error) {
      return error.what();
    }
    return "(no error)";
  }
};

TEST_F(ErrorPaths, MissingFoldersAndFiles) {
  struct Case {
    const char* situation;
    std::function<void()> call;
    std::string windows;  // the error's text up to the host path
    std::string host;     // the host path below the root
  } cases[] = {
      {"swap folder missing for Set",
       [] {
         Data::State().tempdir = "C:\\NoSuch";
         std::string value = "longer";
         Data::Set("C:\\D\\db", "a", value);
       },
       "link: path not found: C:\\NoSuch\\DSP.D.db.TMP", "/C/NoSuch/DSP.D.db.TMP"},
      {"swap folder missing for RemoveAllSerials",
       [] {
         Data::State().tempdir = "C:\\NoSuch";
         Data::RemoveAllSerials("C:\\D\\db", "a");
       },
       "link: path not found: C:\\NoSuch\\DSP.D.db.TMP", "/C/NoSuch/DSP.D.db.TMP"},
      {"databank folder missing",
       [] {
         std::string value = "v";
         Data::Set("C:\\Gone\\db", "a", value);
       },
       "open: path not found: C:\\Gone\\db", "/C/Gone/db"},
      {"file missing", [] { Data::CountLines("C:\\D\\none"); }, "length: file not found: C:\\D\\none",
       "/C/D/none"},
      {"file moved is missing", [] { platform::MoveFile("C:\\D\\none", "C:\\D\\other"); },
       "rename: file not found: C:\\D\\none", "/C/D/none"},
      {"program folder missing for the log",
       [this] {
         std::filesystem::remove_all(Host("C:\\Prog"));
         Logs::WriteIoLog("x");
       },
       "open: path not found: C:\\Prog\\Database_IO.log", "/C/Prog/Database_IO.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    WriteFile("C:\\D\\db", "a=1\r\n");
    Data::State().tempdir = "C:\\Temp";
    MakeFolder("C:\\Prog");
    EXPECT_EQ(What(c.call), c.windows + " (" + root_ + c.host + ")");
    EXPECT_EQ(ReadFile("C:\\D\\db"), "a=1\r\n");
  }
}

TEST_F(ErrorPaths, QueueSwapFolderMissing) {
  WriteFile("C:\\Q\\orders.pof", "---\r\none\r\n---\r\ntwo\r\n");
  File::State().tempdir = "C:\\NoSuch";
  std::string path = "C:\\Q\\orders.pof";
  std::string what = What([&] { File::DeleteTopEntry(path); });
  EXPECT_EQ(what.substr(0, 38), "link: path not found: C:\\NoSuch\\CFP.or") << what;
  EXPECT_NE(what.find(".TMP (" + root_ + "/C/NoSuch/CFP.orders.pof."), std::string::npos) << what;
  EXPECT_EQ(ReadFile("C:\\Q\\orders.pof"), "---\r\none\r\n---\r\ntwo\r\n");
}

TEST_F(ErrorPaths, StartErrorsNameTheApplicationAndThePath) {
  WriteFile("C:\\Shared\\STATUS",
            "Blank path=\r\nText path=C:\\Apps\\notes.txt\r\nGone path=C:\\Nowhere\\gone.EXE\r\n"
            "Lost path=C:\\Apps\\lost.EXE\r\n");
  WriteFile("C:\\Apps\\notes.txt", "text");
  struct Case {
    const char* application;
    std::string windows;
    std::string host;
  } cases[] = {
      {"Missing", "start: the application Missing has no path entry: C:\\Shared\\STATUS", "/C/Shared/STATUS"},
      {"Blank", "start: the application Blank has no path entry: C:\\Shared\\STATUS", "/C/Shared/STATUS"},
      {"Text", "start: application Text: not an executable program file: C:\\Apps\\notes.txt",
       "/C/Apps/notes.txt"},
      {"Gone", "start: application Gone: path not found: C:\\Nowhere\\gone.EXE", "/C/Nowhere/gone.EXE"},
      {"Lost", "start: application Lost: file not found: C:\\Apps\\lost.EXE", "/C/Apps/lost.EXE"},
  };
  for (const Case& c : cases) {
    std::string expected = c.windows + " (" + root_ + c.host + ")";
    EXPECT_EQ(What([&] { STATUS::RunApplication(c.application, 1); }), expected);
    if (std::string(c.application) != "Missing" && std::string(c.application) != "Blank") {
      EXPECT_EQ(What([&] { STATUS::EnsureRunning(c.application, 1); }), expected);  // installed, not running
    }
  }
}
