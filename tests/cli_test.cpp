/*
 * Runs nuvik end to end through the Nuvik fixture, covering global options (--log, --init,
 * --keep-logs), shell mode fed a script on standard input, exit statuses, help text, and the
 * store, line, serial, command-flow and status commands. Each case is judged by standard output,
 * standard error, the files left behind and log entries read with LogMessages. The last case forks
 * the binary behind pipes to see that the shell answers each line before more input arrives.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/Nuvik.h"

// With --init, C:\FileLoc gains a STATUS entry under the temporary path, yet resolve STATUS still
// answers in the program folder. The first log entry is the serial-1 read of "Temporary path"; the
// fourth is a later read of that key from the read cache.
TEST_F(Nuvik, ResolveAndLoggingOptions) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  ProgramResult result = Run({"--log", "--init", "resolve", "STATUS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "C:\\Prog\\STATUS\n");
  std::vector<std::string> log = LogMessages();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[3], "Database C:\\FileLoc Query [Temporary path] ==>> DeCached from read cache [C:\\Temp]");
  EXPECT_EQ(ReadFile("C:\\FileLoc"), "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  EXPECT_EQ(log[0], "Database C:\\FileLoc serial 1 Query [Temporary path] ==>> [C:\\Temp]");
  EXPECT_EQ(log[1], "Innitialized databank access with tempdir [C:\\Temp], runpath [C:\\Prog]");
  WriteFile("C:\\Prog\\Database_IO.log", "old\r\n");
  // --keep-logs moves the old Database_IO.log aside to Database_IO.log.x, and write-log Trace
  // writes "hi" to C:\Prog\Trace.log.
  EXPECT_EQ(Run({"--keep-logs", "write-log", "Trace", "hi"}).status, 0);
  EXPECT_EQ(ReadFile("C:\\Prog\\Database_IO.log.x"), "old\r\n");
  EXPECT_EQ(LogMessages("C:\\Prog\\Trace.log"), std::vector<std::string>{"hi"});
}

// Quoted parts join their neighbours ("C:\a"b'c d' becomes C:\abc d), and an empty quoted word
// resolves to the program folder with its trailing backslash. Unquoted backslashes stay as
// written, CRLF ends are accepted, and comment or blank lines print nothing. The quoted "-5" is
// taken as a value, and query key finds it under '  key '.
TEST_F(Nuvik, ShellQuotingKeepsBlanksAndJoinsNeighbours) {
  ProgramResult result = Run({"shell"},
                             "resolve 'C:\\My Data\\bank'\r\n"
                             "resolve \"C:\\a\"b'c d'\n"
                             "# a comment\n"
                             "\n"
                             "resolve \"\"\n"
                             "resolve C:\\back\\\\slash\n"
                             "set C:\\db '  key ' \"-5\"\n"
                             "query C:\\db key\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "C:\\My Data\\bank\nC:\\abc d\nC:\\Prog\\\nC:\\back\\\\slash\n-5\n-5\n");
}

// Status 2 is a command line refused before running, 1 a command that ran and failed, and 0
// success; a query on a databank that does not exist succeeds, and after "--" the word "-k" is a
// key.
TEST_F(Nuvik, ErrorClassesAndExitStatuses) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err_begins;
  } cases[] = {
      {{"bogus"}, 2, "nuvik: unknown command 'bogus'"},
      {{"query", "C:\\db"}, 2, "nuvik: query: KEY is required"},
      {{"query", "C:\\db", "k", "extra"}, 2, "nuvik: query: "},
      {{"--bogus", "query"}, 2, "nuvik: unknown option --bogus"},
      {{}, 2, ""},
      {{"query", "C:\\missing\\folder\\"}, 2, "nuvik: query: "},
      {{"set", "C:\\no such folder\\db", "k", "v"},
       1,
       "nuvik: set: open: path not found: C:\\no such folder\\db"},
      {{"query", "C:\\db", "k"}, 0, ""},
      {{"query", "--", "C:\\db", "-k"}, 0, ""},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Only the start of standard error is compared, so an empty start accepts any message.
    EXPECT_EQ(result.err.substr(0, std::string(c.err_begins).size()), c.err_begins);
  }
}

// Even with --log, --init or --keep-logs in front, a refused command line leaves the log as it was
// and creates no C:\FileLoc.
TEST_F(Nuvik, RejectedCommandLineTouchesNothing) {
  WriteFile("C:\\Prog\\Database_IO.log", "kept\r\n");
  for (std::vector<std::string> words : {std::vector<std::string>{"--log", "query", "C:\\db"},
                                         {"--log", "--init", "line", "C:\\db", "x"},
                                         {"--keep-logs", "bogus"}}) {
    EXPECT_EQ(Run(words).status, 2);
    EXPECT_EQ(ReadFile("C:\\Prog\\Database_IO.log"), "kept\r\n");
    EXPECT_FALSE(Exists("C:\\FileLoc"));
  }
}

TEST_F(Nuvik, FailingShellLineDoesNotStopTheNext) {
  ProgramResult result = Run({"shell"},
                             "set 'C:\\no folder\\db' k v\n"
                             "resolve C:\\ok\n"
                             "query C:\\db\n"
                             "resolve C:\\still\n");
  // A status-1 failure together with a status-2 refusal gives 2; with only the status-1 failure
  // the shell ends with 1, as the last check shows. Each failure is reported with its shell line,
  // and the lines after it still run.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "C:\\ok\nC:\\still\n");
  EXPECT_NE(result.err.find("nuvik: line 1: set: open: path not found: C:\\no folder\\db (" + root_ +
                            "/C/no folder/db) (the folder " + root_ + "/C/no folder is missing"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("nuvik: line 3: query: KEY is required"), std::string::npos) << result.err;
  EXPECT_EQ(Run({"shell"}, "set 'C:\\no folder\\db' k v\nresolve x\n").status, 1);
}

TEST_F(Nuvik, HelpListsCommands) {
  ProgramResult result = Run({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("query [--exit-status] DB KEY"), std::string::npos);
  ProgramResult one = Run({"set", "--help"});
  EXPECT_EQ(one.status, 0);
  // The 66 characters are the whole usage line with its newline plus the start of the indented
  // description.
  EXPECT_EQ(one.out.substr(0, 66), "usage: nuvik set [--if-value OLD] [--if-absent] DB KEY VALUE\n  set");
}

TEST_F(Nuvik, StoreCommandsEndToEnd) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  WriteFile("C:\\Data\\bank", "Mode=OFFLINE\r\nCount=9\r\n");
  // This empty file makes next-numbered-file answer C:\Data\2.
  WriteFile("C:\\Data\\1", "");
  ProgramResult result = Run({"--log", "shell"},
                             "set C:\\Data\\bank Mode ONLINE\n"
                             "query C:\\Data\\bank mode\n"
                             "set C:\\Data\\bank Count 10\n"
                             "remove C:\\Data\\bank Mode\n"
                             "query C:\\Data\\bank Mode\n"
                             "forget count\n"
                             "clear-caches\n"
                             "query C:\\Data\\bank Count\n"
                             "next-numbered-file C:\\Data\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ONLINE \nONLINE\n10\n\n10\nC:\\Data\\2\n");
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), "Count=10\r\n");
  std::vector<std::string> log = LogMessages();
  // Keys match regardless of case, as the logged query of mode shows; after forget and
  // clear-caches, the last query of Count carries no read-cache mark.
  EXPECT_EQ(log.back(), "Database C:\\Data\\bank serial 1 Query [Count] ==>> [10]");
  EXPECT_NE(std::find(log.begin(), log.end(), "Database C:\\Data\\bank serial 1 Query [mode] ==>> [ONLINE]"),
            log.end());
}

TEST_F(Nuvik, LineSearchSerialAndFlagCommandsEndToEnd) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  WriteFile("C:\\Data\\bank",
            "zeta = 1\r\nAlpha = C:\\x\r\n = skipped\r\nbeta=2\r\nstop here\r\nafter=3\r\n");
  ProgramResult result = Run({"shell"},
                             "line C:\\Data\\bank 2\n"
                             "line C:\\Data\\bank 5\n"
                             "line C:\\Data\\bank -1\n"
                             "count C:\\Data\\bank\n"
                             "list C:\\Data\\bank\n"
                             "find C:\\Data\\bank c:\\X\n"
                             "append-serial C:\\Data\\recent DataBank C:\\one\n"
                             "append-serial C:\\Data\\recent DataBank C:\\two\n"
                             "append-serial C:\\Data\\recent DataBank C:\\three\n"
                             "next-serial C:\\Data\\recent DataBank\n"
                             "find-serial C:\\Data\\recent databank c:\\TWO\n"
                             "find-serial-number C:\\Data\\recent DataBank C:\\two\n"
                             "remove-serial C:\\Data\\recent DataBank C:\\one\n"
                             "simple-add-serial C:\\Data\\recent Slot x 5\n"
                             "serial-number Level-3\n"
                             "remove-all-serials C:\\Data\\recent DataBank\n"
                             "add-tds C:\\Data\\new\n"
                             "delete-databank C:\\Data\\bank\n"
                             "line C:\\Data\\bank x\n");
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(result.out,
            "Alpha=C:\\x\n=\n=\n6\nAlpha = C:\\x\nbeta = 2\nzeta = 1\nAlpha\n4\nDataBank2\n2\n-3\n");
  EXPECT_NE(result.err.find("nuvik: line 19: line: "), std::string::npos) << result.err;
  // remove-all-serials took every DataBank entry, leaving Slot5=x, the prefix joined to 5.
  EXPECT_EQ(ReadFile("C:\\Data\\recent"), "Slot5=x\r\n");
  EXPECT_EQ(ReadFile("C:\\Data\\new").substr(0, 25), "INTERNAL FLAG = EXISTS!\r\n");
  EXPECT_FALSE(Exists("C:\\Data\\bank"));
}

// cfp-write queues entries and cfp-read returns the top one; after cfp-delete the second read gets
// the second order, and the deletion is logged with a swap file in C:\Temp, the temporary path
// from C:\FileLoc.
TEST_F(Nuvik, CommandFlowCommandsEndToEnd) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  MakeFolder("C:\\Queue");
  EXPECT_EQ(Run({"cfp-write", "C:\\Queue\\orders.pof", "first order"}).status, 0);
  EXPECT_EQ(Run({"cfp-write", "C:\\Queue\\orders.pof", "second order"}).status, 0);
  ProgramResult read = Run({"cfp-read", "C:\\Queue\\orders.pof"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "first order\r\n");  // exactly as returned, nothing added
  EXPECT_EQ(Run({"--log", "cfp-delete", "C:\\Queue\\orders.pof"}).status, 0);
  EXPECT_EQ(Run({"cfp-read", "C:\\Queue\\orders.pof"}).out, "second order\r\n");
  EXPECT_EQ(ReadFile("C:\\Queue\\orders.pof").substr(0, 28), "--- Entry by CFP Default on ");
  EXPECT_NE(ReadFile("C:\\Prog\\CFP_use.log")
                .find("| Deleted top entry from C:\\Queue\\orders.pof, 1, swap C:\\Temp\\CFP."),
            std::string::npos);
  ProgramResult missing = Run({"cfp-read", "C:\\Queue\\missing.pof"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "nuvik: cfp-read: length: file not found: C:\\Queue\\missing.pof (" + root_ +
                             "/C/Queue/missing.pof)\n");
  EXPECT_EQ(Run({"trim-line-breaks", "  padded  "}).out, "padded\n");
}

TEST_F(Nuvik, StatusAndSourceCommandsEndToEnd) {
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  WriteFile("C:\\Temp\\STATUS", "Local ID = 10.0.0.9\r\nPulse = 2.5\r\n");
  ProgramResult result = Run({"--log", "shell"},
                             "register App\n"
                             "is-running App\n"
                             "unregister App\n"
                             "is-running app\n"
                             "is-installed App\n"
                             "register-info App Author 'A. Person'\n"
                             "info App Author\n"
                             "local-id\n"
                             "pulse\n"
                             "run-path App\n"
                             "ensure-running Missing 6\n"
                             "prefix-source 0.0.0.0 RUN\n"
                             "split-source RUN\n"
                             "run Missing 1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "True\nFalse\nTrue\nA. Person\n10.0.0.9\n2\nC:\\Prog\\nuvik.EXE\n"
            "SET SOURCE = 10.0.0.9\r\nRUN\n10.0.0.9\nRUN\n");
  EXPECT_NE(result.err.find("nuvik: line 14: run: start: "), std::string::npos) << result.err;
  std::vector<std::string> log = LogMessages("C:\\Prog\\STATUS.log");
  EXPECT_NE(std::find(log.begin(), log.end(), "Retrieved NUVIK Pulse as [ 2.5]"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " App not installed"), log.end());
}

TEST_F(Nuvik, AShellDrivenLineByLineAnswersEachLineBeforeTheNext) {
  WriteFile("C:\\db", "A=1\r\nB=2\r\n");
  int to_shell[2], from_shell[2];
  ASSERT_EQ(::pipe(to_shell), 0);
  ASSERT_EQ(::pipe(from_shell), 0);
  pid_t child = ::fork();
  // The child reads the first pipe as standard input and writes the second as standard output; 127
  // is its exit code only if execl fails.
  if (child == 0) {
    ::dup2(to_shell[0], 0);
    ::dup2(from_shell[1], 1);
    ::close(to_shell[1]);
    ::close(from_shell[0]);
    ::execl(NUVIK_BINARY, NUVIK_BINARY, "shell", nullptr);
    ::_exit(127);
  }
  ::close(to_shell[0]);
  ::close(from_shell[1]);
  // The write end stays open while each answer is awaited, so a shell that held its output until
  // input ended would fail the 10-second poll.
  for (const char* key : {"A", "B"}) {
    std::string line = std::string("query C:\\db ") + key + "\n";
    ASSERT_EQ(::write(to_shell[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // The answer comes while the shell waits for more input.
    pollfd answer{from_shell[0], POLLIN, 0};
    ASSERT_EQ(::poll(&answer, 1, 10000), 1) << key;
    char buffer[16];
    // A failed read counts as empty instead of a negative length.
    ssize_t count = ::read(from_shell[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0))),
              key[0] == 'A' ? "1\n" : "2\n");
  }
  ::close(to_shell[1]);
  // Closing the write end gave the shell end of input, after which it exits with status 0.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(from_shell[0]);
}
