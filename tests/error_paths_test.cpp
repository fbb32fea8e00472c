/*
 * Checks that a failing databank, queue, log or application-start call raises a platform::Error
 * naming the failing file or folder, first in its Windows form and then its host path below the
 * sandbox root in parentheses. The StatusWorld fixture supplies root_, the file helpers and host_,
 * which makes the host call it is armed with fail. Each case resets the files and any state the
 * previous case changed, triggers one failure and checks the message or the error's fields. It
 * then checks that C:\D\db still holds its first bytes, so a failure never leaves a half-written
 * databank.
 */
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
  // Returns the message of the platform::Error that call throws, or "(no error)" when it returns
  // normally, so a call that succeeds fails the comparison instead of ending the test; other
  // exception types pass through.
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
    // The full expected message is windows + " (" + root_ + host + ")".
    std::string windows;  // the error's text up to the host path
    std::string host;     // the host path below the root
  } cases[] = {
      {"swap folder missing for Set",
       [] {
         // "longer" cannot replace "1" in place, so Set rewrites through a swap file in the
         // temporary folder; pointing that folder at a missing one makes the link there fail.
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
         // The next iteration's MakeFolder restores the program folder for the cases after this
         // one.
         std::filesystem::remove_all(Host("C:\\Prog"));
         Logs::WriteIoLog("x");
       },
       "open: path not found: C:\\Prog\\Database_IO.log", "/C/Prog/Database_IO.log"},
  };
  // Every case starts from the same databank, temporary folder and program folder, because the
  // cases above change the latter two.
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
  // The swap name goes on past "CFP.or" with text this test does not fix, so only the first 38
  // characters and the host-path fragment up to that point are compared.
  EXPECT_EQ(what.substr(0, 38), "link: path not found: C:\\NoSuch\\CFP.or") << what;
  EXPECT_NE(what.find(".TMP (" + root_ + "/C/NoSuch/CFP.orders.pof."), std::string::npos) << what;
  EXPECT_EQ(ReadFile("C:\\Q\\orders.pof"), "---\r\none\r\n---\r\ntwo\r\n");
}

TEST_F(ErrorPaths, StartErrorsNameTheApplicationAndThePath) {
  // Missing has no line here and Blank an empty path, so both fail before any file is looked at;
  // the others fail on the file their path names.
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
    // EnsureRunning on an application with a path entry that is not running tries to start it and
    // must report the same error as RunApplication.
    if (std::string(c.application) != "Missing" && std::string(c.application) != "Blank") {
      EXPECT_EQ(What([&] { STATUS::EnsureRunning(c.application, 1); }), expected);  // installed, not running
    }
  }
}

// A failed host call raises an error that carries the host's error number,
// so that callers tell failures apart without reading the words, and names
// the host path of the file or folder concerned.
TEST_F(ErrorPaths, HostFailuresCarryTheirErrorNumberAndTheHostPath) {
  using platform::FaultHost;
  struct Case {
    const char* situation;
    FaultHost::Operation fault;
    // Which of the matching host calls fails: 1 is the first, 2 lets one through first.
    int nth;
    int error_number;       // what the host fails with, and the error carries
    // The fault hits only a call whose path contains this text, so the lock file, the databank and
    // the new file can be failed apart.
    std::string path_part;  // of the failing call ("": any)
    std::function<void()> call;
    std::string operation;
    std::string host;  // the host path below the root
  } cases[] = {
      {"Set appends: the write fails", FaultHost::kWrite, 1, ENOSPC, "/C/D/db",
       [] { Data::Set("C:\\D\\db", "b", "2"); }, "write", "/C/D/db"},
      {"Set in place: the write fails", FaultHost::kWrite, 1, EIO, "/C/D/db",
       [] { Data::Set("C:\\D\\db", "a", "2"); }, "write", "/C/D/db"},
      {"Set in place: the sync fails", FaultHost::kSync, 1, EIO, "/C/D/db",
       [] { Data::Set("C:\\D\\db", "a", "2"); }, "sync", "/C/D/db"},
      {"Set: the databank cannot be opened", FaultHost::kOpen, 1, EACCES, "/C/D/db",
       [] { Data::Set("C:\\D\\db", "a", "2"); }, "open", "/C/D/db"},
      {"Set: the new file cannot be made", FaultHost::kOpen, 1, EACCES, "/C/D/.db.new",
       [] { Data::Set("C:\\D\\db", "a", "longer"); }, "open", "/C/D/.db.new"},
      {"Set: the swap link fails", FaultHost::kLink, 1, EIO, "",
       [] { Data::Set("C:\\D\\db", "a", "longer"); }, "link", "/C/Temp/DSP.D.db.TMP"},
      {"Set: the rename over the databank fails", FaultHost::kRename, 1, EIO, "",
       [] { Data::Set("C:\\D\\db", "a", "longer"); }, "rename", "/C/D/db"},
      {"Set: the writers' lock fails", FaultHost::kLock, 1, ENOLCK, "",
       [] { Data::Set("C:\\D\\db", "a", "2"); }, "lock", "/C/D/db"},
      {"Set: the lock file cannot be opened", FaultHost::kOpen, 1, EIO, "/C/D/.db.lock",
       [] { Data::Set("C:\\D\\db", "a", "2"); }, "lock", "/C/D/.db.lock"},
      {"Query: the read fails", FaultHost::kRead, 1, EIO, "/C/D/db", [] { Data::Query("C:\\D\\db", "a"); },
       "read", "/C/D/db"},
      {"DeleteDatabank: the removal fails", FaultHost::kRemove, 1, EACCES, "/C/D/db",
       [] { Data::DeleteDatabank("C:\\D\\db"); }, "delete", "/C/D/db"},
      {"a drive folder cannot be made", FaultHost::kMakeFolder, 1, EACCES, "",
       [] { Data::Query("E:\\db", "a"); }, "mkdir", "/E"},
      {"WriteEntry: the append fails", FaultHost::kWrite, 1, ENOSPC, "/C/D/queue",
       [] {
         std::string queue = "C:\\D\\queue";
         File::WriteEntry(queue, "ORDER 7");
       },
       "write", "/C/D/queue"},
      {"a log kept open: the write fails", FaultHost::kWrite, 2, ENOSPC, "/C/Prog/Kinds.log",
       [] {
         Logs::WriteLog("Kinds.log", "one");  // opens the log and keeps it open
         Logs::WriteLog("Kinds.log", "two");
       },
       "write", "/C/Prog/Kinds.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    WriteFile("C:\\D\\db", "a=1\r\n");
    // Clears what Data keeps between calls, so nothing left by the previous case changes how this
    // one runs.
    Data::ClearCaches();
    // A fault the previous case never reached may still be armed, so it is cleared before the new
    // one is set.
    host_.Heal();
    host_.FailNth(c.fault, c.nth, c.error_number, c.path_part);
    try {
      c.call();
      ADD_FAILURE() << "no error";
      continue;
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.operation(), c.operation) << error.what();
      EXPECT_EQ(error.error_number(), c.error_number) << error.what();
      EXPECT_EQ(error.host_path(), root_ + c.host) << error.what();
      std::string what = error.what();
      EXPECT_TRUE(what.ends_with(" (" + root_ + c.host + ")")) << what;
    }
    // Clears the fault before the check, so reading the file back cannot hit it.
    host_.Heal();
    EXPECT_EQ(ReadFile("C:\\D\\db"), "a=1\r\n");
  }
}

// An in-place write that finds the file shorter than the line it read (a
// program that ignores the lock cut it meanwhile) names the file's host path;
// no host call failed, so the error carries no error number.
TEST_F(ErrorPaths, AFileCutUnderAnInPlaceWriteIsNamedByItsHostPath) {
  WriteFile("C:\\D\\db", "a=111\r\n");
  int opens = 0;
  // Counts only opens of the databank itself (its lock file ends in .lock). At the second open it
  // cuts the file to 3 bytes, "a=1", shorter than the 7-byte line "a=111\r\n" that Set read
  // before.
  host_.before_call = [&](platform::FaultHost::Operation operation, const std::string& path) {
    if (operation == platform::FaultHost::kOpen && path.ends_with("/C/D/db") && ++opens == 2)
      std::filesystem::resize_file(path, 3);
  };
  try {
    Data::Set("C:\\D\\db", "a", "2");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "read: read past the end of the file: C:\\D\\db (" + root_ + "/C/D/db)");
    // The cut came from outside and no host call failed, so the error number is 0.
    EXPECT_EQ(error.error_number(), 0);
  }
  // The hook stays on host_ until cleared, so it is removed before other calls open files.
  host_.before_call = nullptr;
}
