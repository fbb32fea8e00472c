#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Runner.h"
#include "databank/Data.h"
#include "tests/World.h"

// The shell takes the plain forms of a line (a command's fixed words, no
// flag, each number plain) without building the full parser. Whatever a line
// holds, its answers, messages, exit status and what it leaves on disk must
// be those of the full parser: each line runs both ways on the same start.

namespace {

const char kBank[] = "Key1 = one\r\nKey2 = two\r\nSerial1 = first\r\nEmpty =\r\n";

struct Outcomes {
  std::string out;
  std::string err;
  int status;
  std::string bank;
  std::string queue;
};

class FastPath : public World {
 protected:
  void TearDown() override {
    cli::UseFastPath(true);
    World::TearDown();
  }

  // Runs `script` in the shell from the same databank and no queue, with the
  // fast path on or off.
  Outcomes RunOneWay(const std::string& script, bool fast) {
    Data::ClearCaches();
    WriteFile("C:\\Data\\bank", kBank);
    std::filesystem::remove(Host("C:\\Data\\queue"));
    cli::UseFastPath(fast);
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    int status = static_cast<int>(cli::RunShell(in, out, err));
    cli::UseFastPath(true);
    // (A queue entry's header holds the time of its writing.)
    std::string queue =
        std::regex_replace(ReadFile("C:\\Data\\queue"), std::regex(" on [0-9:. -]+\r\n"), " on TIME\r\n");
    return {out.str(), err.str(), status, ReadFile("C:\\Data\\bank"), queue};
  }

  void ExpectSame(const std::string& script) {
    Outcomes fast = RunOneWay(script, true);
    Outcomes full = RunOneWay(script, false);
    EXPECT_EQ(fast.out, full.out) << script;
    EXPECT_EQ(fast.err, full.err) << script;
    EXPECT_EQ(fast.status, full.status) << script;
    EXPECT_EQ(fast.bank, full.bank) << script;
    EXPECT_EQ(fast.queue, full.queue) << script;
  }
};

// Lines of the plain forms, good and bad, and lines beside them that only
// the full parser may take: flags, "--", too few and too many words, numbers
// that are no plain numbers, quoted and empty words, and words that a parser
// might read as lists or options.
const char* const kLines[] = {
    "query C:\\Data\\bank Key1",
    "query C:\\Data\\bank key2",
    "query C:\\Data\\bank Absent",
    "query 'C:\\Data\\bank' \"Key1\"",
    "query C:\\Data\\bank \"\"",
    "query \"\" Key1",
    "query C:\\Data\\bank",
    "query",
    "query C:\\Data\\bank Key1 extra",
    "query C:\\Data\\bank Key1 extra more",
    "query --exit-status C:\\Data\\bank Absent",
    "query C:\\Data\\bank --exit-status Absent",
    "query C:\\Data\\bank Absent --exit-status",
    "query -- C:\\Data\\bank Key1",
    "query -- C:\\Data\\bank",
    "query --exit-status C:\\Data\\bank",
    "query C:\\Data\\bank --",
    "query C:\\Data\\bank Key1 --",
    "query --help",
    "query C:\\Data\\bank -",
    "query C:\\Data\\bank -h",
    "query C:\\Data\\bank -exit-status",
    "query C:\\Data\\bank --x",
    "query C:\\Data\\bank [a,b]",
    "query C:\\Data\\bank {}",
    "query C:\\Data\\bank []",
    "query C:\\Data\\bank a,b",
    "query C:\\Data\\bank a=b",
    "query\tC:\\Data\\bank\tKey2",
    "query C:\\Data\\bank Key2\r",
    "query C:\\Data\\bank 'Key 2'",
    "query C:\\Data\\bank \"Key1",
    "set C:\\Data\\bank Key1 uno",
    "set C:\\Data\\bank Key1 \"a longer value than before\"",
    "set C:\\Data\\bank New value",
    "set C:\\Data\\bank Key1 -",
    "set C:\\Data\\bank Key1 -5",
    "set C:\\Data\\bank Key1 --5",
    "set C:\\Data\\bank Key1 \"\"",
    "set C:\\Data\\bank \"\" value",
    "set C:\\Data\\bank a=b value",
    "set C:\\Data\\bank Key1",
    "set C:\\Data\\bank Key1 one two",
    "set --if-value one C:\\Data\\bank Key1 uno",
    "set --if-value two C:\\Data\\bank Key1 uno",
    "set --if-absent C:\\Data\\bank Key1 uno",
    "set --if-absent C:\\Data\\bank Key1",
    "set --if-value C:\\Data\\bank Key1",
    "set C:\\Data\\bank Key1 uno --if-absent",
    "set C:\\Data\\bank Key1 {}",
    "set C:\\Data\\bank Key1 [a,b]",
    "set C:\\NoSuch\\bank Key1 uno",
    "remove C:\\Data\\bank Key2",
    "remove C:\\Data\\bank Key2 Key1",
    "remove --if-value two C:\\Data\\bank Key2",
    "line C:\\Data\\bank 2",
    "line C:\\Data\\bank 007",
    "line C:\\Data\\bank 0",
    "line C:\\Data\\bank -1",
    "line C:\\Data\\bank 99",
    "line C:\\Data\\bank 2147483647",
    "line C:\\Data\\bank -2147483648",
    "line C:\\Data\\bank 2147483648",
    "line C:\\Data\\bank 0x10",
    "line C:\\Data\\bank +2",
    "line C:\\Data\\bank 1.5",
    "line C:\\Data\\bank \"\"",
    "line C:\\Data\\bank -",
    "line C:\\Data\\bank --2",
    "line C:\\Data\\bank",
    "line C:\\Data\\bank 1 2",
    "count C:\\Data\\bank",
    "count C:\\NoSuch\\bank",
    "count",
    "count C:\\Data\\bank C:\\Data\\bank",
    "count \"\"",
    "list C:\\Data\\bank",
    "list --json C:\\Data\\bank",
    "list --json",
    "find C:\\Data\\bank tw",
    "resolve FileLoc",
    "next-serial C:\\Data\\bank Serial",
    "append-serial C:\\Data\\bank Serial second",
    "find-serial-number C:\\Data\\bank Serial first",
    "simple-add-serial C:\\Data\\bank Serial x 5",
    "simple-add-serial C:\\Data\\bank Serial x five",
    "check C:\\Data\\bank",
    "cfp-write C:\\Data\\queue \"ORDER 7\"",
    "cfp-write C:\\Data\\queue -",
    "cfp-read C:\\Data\\queue",
    "split-source \"\"",
    "trim-line-breaks 'a b'",
    "clear-caches",
    "clear-caches now",
    "local-id extra",
    "is-running Tool",
    "run Tool x",
    "unknown C:\\Data\\bank",
    "\"\" C:\\Data\\bank",
    "-- query C:\\Data\\bank Key1",
    "--help",
};

}  // namespace

TEST_F(FastPath, EachLineAnswersAsTheFullParserDoes) {
  for (const char* line : kLines) ExpectSame(std::string(line) + "\n");
}

// The lines in one script: numbered messages, caches and a batch carried
// from line to line, the worst status at the end.
TEST_F(FastPath, AScriptRunsAsWithTheFullParser) {
  std::string script;
  for (const char* line : kLines) script += std::string(line) + "\n";
  script +=
      "begin C:\\Data\\bank\n"
      "set C:\\Data\\bank Key1 batched\n"
      "set C:\\Data\\other Key1 batched\n"
      "remove C:\\Data\\bank Key2\n"
      "query C:\\Data\\bank Key1\n"
      "commit\n"
      "query C:\\Data\\bank Key1\n"
      "query C:\\Data\\bank Key2\n";
  ExpectSame(script);
}
