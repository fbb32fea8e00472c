// Compare-and-set, batches, diff and watch through nuvik itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/Nuvik.h"

// Spawn hands this process's environment to each shell unchanged.
extern char** environ;

namespace {

// One run of nuvik: its arguments and standard input, the exit status and exact standard output
// expected, and the bytes C:\db must hold afterwards.
struct Case {
  std::vector<std::string> arguments;
  std::string input;
  int status;
  std::string out;
  std::string err;  // a part of standard error ("" : none at all)
  std::string after;
};

}  // namespace

class NuvikChanges : public Nuvik {
 protected:
  // Cases run in order against one C:\db, so each starts from the file the case before it left.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string shown;
      for (const std::string& word : c.arguments) shown += word + " ";
      SCOPED_TRACE(shown);
      ProgramResult result = Run(c.arguments, c.input);
      EXPECT_EQ(result.status, c.status) << result.err;
      EXPECT_EQ(result.out, c.out);
      if (c.err.empty())
        EXPECT_EQ(result.err, "");
      else
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
      EXPECT_EQ(ReadFile("C:\\db"), c.after);
    }
  }

  // Runs `script` under /bin/sh with N the nuvik binary, in the background.
  pid_t Spawn(const std::string& script, const std::string& output = "/dev/null") {
    // Only standard output is redirected, to output, which is created or truncated; standard error
    // is inherited.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The script names the binary as $N, so N is set first in the same shell command.
    std::string command = "N=" + std::string(NUVIK_BINARY) + "; " + script;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Blocks until the child ends, then gives its exit code, or -1 when it ended by a signal.
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // N processes each make M increments of "counter" in C:\db: with
  // `set --if-value` and a retry, or with a plain read and set.
  long Increments(int processes, int each, bool compare_and_set) {
    // Each writer reads counter and sets it one higher, counting only the sets that succeed. Under
    // --if-value a set fails when another writer changed counter since the read, so the loop reads
    // again. A plain set always succeeds, so two writers that read the same v both write v+1 and
    // one increment is lost. The final counter is returned.
    WriteFile("C:\\db", "counter=0\r\n");
    std::string set = compare_and_set ? "$N set --if-value \"$v\" 'C:\\db' counter $((v + 1))"
                                      : "$N set 'C:\\db' counter $((v + 1))";
    std::string loop = "i=0; while [ $i -lt " + std::to_string(each) +
                       " ]; do v=$($N query 'C:\\db' counter); if " + set +
                       " >/dev/null 2>&1; then i=$((i + 1)); fi; done";
    std::vector<pid_t> writers;
    // Every writer starts before any is waited for, so their loops overlap.
    for (int p = 0; p < processes; ++p) writers.push_back(Spawn(loop));
    for (pid_t pid : writers) EXPECT_EQ(Wait(pid), 0);
    return std::stol(Run({"query", "C:\\db", "counter"}).out);
  }
};

TEST_F(NuvikChanges, SetAndRemoveUnderAConditionExitFourWithTheValueFound) {
  WriteFile("C:\\db", "A=1\r\n");
  // An unmet condition exits 4 and writes nothing, and a usage error exits 2. --if-absent matches
  // keys ignoring case, so b finds B. Options may follow the path. In the ninth case --if-value
  // takes C:\db as its value, which leaves too few words for a key.
  Check({
      {{"set", "--if-value", "1", "C:\\db", "A", "2"}, "", 0, "2\n", "", "A=2\r\n"},
      {{"set", "--if-value", "1", "C:\\db", "A", "3"},
       "",
       4,
       "",
       "set: condition not met: A holds \"2\"",
       "A=2\r\n"},
      {{"set", "--if-absent", "C:\\db", "B", "x"}, "", 0, "x\n", "", "A=2\r\nB=x\r\n"},
      {{"set", "--if-absent", "C:\\db", "b", "y"},
       "",
       4,
       "",
       "condition not met: b holds \"x\"",
       "A=2\r\nB=x\r\n"},
      {{"set", "C:\\db", "A", "--if-value", "2", "9"}, "", 0, "9\n", "", "A=9\r\nB=x\r\n"},
      {{"remove", "--if-value", "1", "C:\\db", "A"},
       "",
       4,
       "",
       "condition not met: A holds \"9\"",
       "A=9\r\nB=x\r\n"},
      {{"remove", "--if-value", "9", "C:\\db", "A"}, "", 0, "", "", "B=x\r\n"},
      {{"set", "--if-value", "9", "C:\\db", "A", "1"},
       "",
       4,
       "",
       "condition not met: A is absent",
       "B=x\r\n"},
      {{"set", "--if-value", "C:\\db", "A"}, "", 2, "", "set: KEY is required", "B=x\r\n"},
      {{"set", "--if-value", "x", "--if-absent", "C:\\db", "B", "1"},
       "",
       2,
       "",
       "exclude each other",
       "B=x\r\n"},
  });
}

// `set` prints the value as written: padded where it went in place over a
// longer value, under a condition too.
TEST_F(NuvikChanges, SetPrintsTheValueAsWritten) {
  WriteFile("C:\\db", "Colour=red\r\n");
  // Colour=red holds three bytes of value, so "re" and "r" go in place, padded with spaces to
  // three. "blue" does not fit and is written unpadded.
  Check({
      {{"set", "C:\\db", "Colour", "re"}, "", 0, "re \n", "", "Colour=re \r\n"},
      {{"set", "--if-value", "re", "C:\\db", "Colour", "r"}, "", 0, "r  \n", "", "Colour=r  \r\n"},
      {{"set", "C:\\db", "Colour", "blue"}, "", 0, "blue\n", "", "Colour=blue\r\n"},
  });
}

TEST_F(NuvikChanges, ApplyMakesEveryChangeOrNone) {
  WriteFile("C:\\db", "A=1\r\nB=2\r\n");
  // Lines with "?=" are conditions (C ?= with no value means C is absent) and lines with "=" are
  // changes, where an empty value removes the key. The comment and the blank line are skipped, and
  // CR LF and LF both end a line.
  const std::string script = "# a comment\r\nA ?= 1\nC ?=\n\nA = 10\nB =\nC = 3\n";
  // The dry run lists A's change, C's addition and B's removal in that order. A script that
  // changes nothing, where b = 2 matches B ignoring case, exits 0 with no output. A line that is
  // no key-value pair exits 1 and writes nothing.
  Check({
      // A dry run exits 1 when something would change, as diff does.
      {{"apply", "--dry-run", "C:\\db", "-"},
       script,
       1,
       "- A = 1\n+ A = 10\n+ C = 3\n- B = 2\n",
       "",
       "A=1\r\nB=2\r\n"},
      {{"apply", "--dry-run", "C:\\db", "-"}, "A = 1\nb = 2\n", 0, "", "", "A=1\r\nB=2\r\n"},
      {{"apply", "C:\\db", "-"},
       "A ?= 2\nA = 5\n",
       4,
       "",
       "apply: condition not met: A holds \"1\"",
       "A=1\r\nB=2\r\n"},
      {{"apply", "--dry-run", "C:\\db", "-"},
       "A ?= 2\n",
       4,
       "",
       "condition not met: A holds \"1\"",
       "A=1\r\nB=2\r\n"},
      {{"apply", "C:\\db", "-"},
       "A = 5\nno equals\n",
       1,
       "",
       "line 2 is no \"key = value\" line",
       "A=1\r\nB=2\r\n"},
      {{"apply", "C:\\db", "-"}, "A = 5\n = 6\n", 1, "", "line 2", "A=1\r\nB=2\r\n"},
      {{"apply", "C:\\db", "-"}, script, 0, "", "", "A=10\r\nC=3\r\n"},
  });
  // A script read from a host file with LF endings; D is appended.
  std::ofstream(Host("C:\\script.txt")) << "D = 4\n";
  EXPECT_EQ(Run({"apply", "C:\\db", Host("C:\\script.txt")}).status, 0);
  EXPECT_EQ(ReadFile("C:\\db"), "A=10\r\nC=3\r\nD=4\r\n");
  // In the shell, standard input is the script: "-" is refused there.
  ProgramResult shell = Run({"shell"}, "apply 'C:\\db' -\n");
  EXPECT_EQ(shell.status, 1);
  EXPECT_NE(shell.err.find("shell's script"), std::string::npos) << shell.err;
}

TEST_F(NuvikChanges, DiffTellsTheEntriesThatCountAndExitsOneWhenTheyDiffer) {
  // In C:\a, b=7 is a later duplicate of B and E= is empty, so only A and B count. In C:\b the
  // blanks around a are trimmed, so A is unchanged, and only B's change and C's addition remain.
  WriteFile("C:\\a", "A=1\r\nB=2\r\nb=7\r\nE=\r\n");
  WriteFile("C:\\b", "  a = 1\r\nB=3\r\nC=\xE9\r\n");
  ProgramResult same = Run({"diff", "C:\\a", "C:\\a"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  ProgramResult differ = Run({"diff", "C:\\a", "C:\\b"});
  EXPECT_EQ(differ.status, 1);
  EXPECT_EQ(differ.err, "");
  EXPECT_EQ(differ.out, "- B = 2\n+ B = 3\n+ C = \xE9\n");
  ProgramResult json = Run({"diff", "--json", "C:\\b", "C:\\a"});
  EXPECT_EQ(json.out,
            "{\"key\": \"B\", \"old\": \"3\", \"new\": \"2\"}\n{\"key\": \"C\", \"old\": \"\\udce9\", "
            "\"new\": null}\n");
}

// Writers that increment one counter lose no increment with set --if-value;
// with a plain read and set they may.
TEST_F(NuvikChanges, CompareAndSetIncrementsLoseNothingUnderConcurrentWriters) {
  // Four processes of 15 increments each must give exactly 60 with compare-and-set. The plain
  // count depends on timing, so it is only recorded and bounded by 60.
  constexpr int kProcesses = 4;
  constexpr int kEach = 15;
  EXPECT_EQ(Increments(kProcesses, kEach, true), kProcesses * kEach);
  long plain = Increments(kProcesses, kEach, false);
  RecordProperty("plain_set_increments_kept", std::to_string(plain));
  EXPECT_LE(plain, kProcesses * kEach);
}

// watch sees each of a writer's 1,000 changes once, in order, survives the
// writers' replacements of the file, and ends cleanly on an interrupt.
TEST_F(NuvikChanges, WatchSeesEveryChangeOnceInOrder) {
  WriteFile("C:\\db", "Start=1\r\n");
  std::string output = Host("C:\\watch.out");
  // exec makes the spawned pid watch itself, so the SIGINT later reaches it; the sleep gives it
  // time to start before the writes.
  pid_t watch = Spawn("exec $N watch 'C:\\db'", output);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string script;
  // The thousand sets run in one shell process, as one quick burst of changes.
  for (int i = 1; i <= 1000; ++i)
    script += "set 'C:\\db' K" + std::to_string(i) + " v" + std::to_string(i) + "\n";
  script += "set 'C:\\db' Start 'a value longer than one'\n";  // a replacement by rename
  ASSERT_EQ(Run({"shell"}, script).status, 0);
  std::string expected;
  for (int i = 1; i <= 1000; ++i) expected += "+ K" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
  std::string seen;
  // Polls the output file every 25 ms, up to 200 times (about five seconds), until text shows. It
  // returns either way, and the checks below then fail.
  auto await = [&](const std::string& text) {
    for (int tries = 0; tries < 200 && seen.find(text) == std::string::npos; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::ifstream in(output);
      seen = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  };
  await("+ Start = a value longer than one\n");
  ASSERT_EQ(Run({"remove", "C:\\db", "K500"}).status, 0);  // a later change, after the burst
  await("- K500 = v500\n");
  ::kill(watch, SIGINT);
  // watch must end with status 0 on an interrupt.
  EXPECT_EQ(Wait(watch), 0);
  std::ifstream in(output);
  seen = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string added;
  std::istringstream lines(seen);
  // Only the K additions are gathered, so the comparison checks that each appears once and in
  // order; the Start and K500 lines are checked separately.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("+ K")) added += line + "\n";
  EXPECT_EQ(added, expected);
  EXPECT_NE(seen.find("- Start = 1\n+ Start = a value longer than one\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("- K500 = v500\n"), std::string::npos);
}

// In the shell, the lines from "begin DB" to "commit" are one batch.
TEST_F(NuvikChanges, ShellBeginAndCommitMakeOneBatch) {
  // Cases share C:\db in order, each starting from the file the case before it left. Inside a
  // batch, set and remove lines wait for commit. An unmet condition at commit exits 1. A refused
  // line, another command, another databank, a nested begin or input that ends before commit
  // writes nothing of the batch.
  WriteFile("C:\\db", "A=1\r\nB=2\r\n");
  const struct {
    std::string script;
    int status;
    std::string err;  // a part of standard error ("" : none)
    std::string after;
  } cases[] = {
      {"begin C:\\db\nset C:\\db A 10\nremove C:\\db B\nset C:\\db C 3\ncommit\n", 0, "", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset --if-value 9 C:\\db A 5\nset C:\\db D 4\ncommit\n", 1,
       "line 4: commit: condition not met: A holds \"10\"", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset C:\\db A 5\nrollback\nquery C:\\db A\n", 0, "", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset C:\\db A 5\n", 1, "was not committed", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nquery C:\\db A\ncommit\n", 2, "line 2: query: only set and remove", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset C:\\db A 7\nset C:\\other A 5\ncommit\n", 2, "is not the batch's databank",
       "A=10\r\nC=3\r\n"},
      // A refused line voids the whole batch.
      {"begin C:\\db\nset C:\\db A 7\nset C:\\db B\nset C:\\db D 4\ncommit\n", 2,
       "line 5: commit: nothing of the batch begun on line 1 was written: line 3 in it was refused",
       "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset C:\\db A 7\nset C:\\db 'B 5\ncommit\n", 2, "was written: line 3",
       "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset C:\\db A 7\nset C:\\db '' 5\ncommit\n", 2, "KEY is empty or blank",
       "A=10\r\nC=3\r\n"},
      {"commit\n", 2, "no batch is open", "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nbegin C:\\db\ncommit\n", 2, "line 2: begin: the batch begun on line 1 is open",
       "A=10\r\nC=3\r\n"},
      {"begin C:\\db\nset --if-absent C:\\db E 5\nremove --if-value 3 C:\\db C\ncommit\n", 0, "",
       "A=10\r\nE=5\r\n"},
      // The batch's databank by another spelling is the same databank.
      {"begin 'C:\\db'\nset 'c:\\DB' A 11\ncommit\n", 0, "", "A=11\r\nE=5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ProgramResult result = Run({"shell"}, c.script);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.err.empty())
      EXPECT_EQ(result.err, "");
    else
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile("C:\\db"), c.after);
  }
}

// export writes what list --json does; import gives every byte back, text
// that is not UTF-8 included, as one batch.
TEST_F(NuvikChanges, ExportAndImportKeepEveryByte) {
  // The content mixes a Latin-1 byte, valid UTF-8, a quote and a backslash, a control byte, a
  // four-byte sequence, and two bytes of a three-byte UTF-8 sequence.
  const std::string content =
      "Latin=caf\xE9\r\nUtf=caf\xC3\xA9\r\nQuote=say \"hi\" \\ back\r\nControl=a\x01z\r\n"
      "Emoji=\xF0\x9F\x99\x82\r\nTruncated=\xE2\x82\r\n";
  WriteFile("C:\\from", content);
  ProgramResult exported = Run({"export", "C:\\from"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, Run({"list", "--json", "C:\\from"}).out);
  EXPECT_NE(exported.out.find("\"caf\\udce9\""), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("\"caf\xC3\xA9\""), std::string::npos);
  EXPECT_NE(exported.out.find("\"\\udce2\\udc82\""), std::string::npos);

  // Import sets the exported keys and keeps Kept, so the two files then differ only by Kept, and
  // Latin's old value is overwritten.
  WriteFile("C:\\to", "Latin=old\r\nKept=1\r\n");
  ProgramResult imported = Run({"import", "C:\\to", "-"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Run({"diff", "C:\\from", "C:\\to"}).out, "+ Kept = 1\n");
  EXPECT_EQ(Run({"query", "C:\\to", "Latin"}).out, "caf\xE9\n");
  EXPECT_EQ(Run({"query", "C:\\to", "Truncated"}).out, "\xE2\x82\n");

  // Escapes that other writers use are read too; a malformed text changes nothing.
  EXPECT_EQ(
      Run({"import", "C:\\to", "-"}, "[{\"value\": \"\\u00e9\\t\\ud83d\\ude42\", \"key\": \"New\"}]").status,
      0);
  EXPECT_EQ(Run({"query", "C:\\to", "New"}).out, "\xC3\xA9\t\xF0\x9F\x99\x82\n");
  std::string before = ReadFile("C:\\to");
  // The refused inputs are an unclosed array, an object instead of an array, a lone high
  // surrogate, an entry without a key, and text after the array. Each exits 1 and leaves C:\to as
  // it was.
  for (const char* bad : {"[{\"key\": \"A\", \"value\": \"1\"}", "{\"key\": \"A\"}",
                          "[{\"key\": \"A\", \"value\": \"\\ud800\"}]", "[{\"value\": \"1\"}]",
                          "[{\"key\": \"A\", \"value\": \"1\"}] x"}) {
    ProgramResult refused = Run({"import", "C:\\to", "-"}, bad);
    EXPECT_EQ(refused.status, 1) << bad;
    EXPECT_NE(refused.err.find("import: read JSON"), std::string::npos) << refused.err;
  }
  EXPECT_EQ(ReadFile("C:\\to"), before);
}
