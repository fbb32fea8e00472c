#include <gtest/gtest.h>

#include <filesystem>

#include "tests/Nuvik.h"

// A mistyped option never becomes a file, and every refusal names what was
// wrong, the path as written and as the host sees it, and the way out.
class NuvikMessages : public Nuvik {};

TEST_F(NuvikMessages, AnUnknownOptionIsRefusedWithTheNearestKnownOne) {
  WriteFile("C:\\db", "Colour=red\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"set", "--if-absnt", "C:\\Data\\app", "Owner"},
       "nuvik: set: unknown option '--if-absnt' (the nearest is --if-absent; a word that begins with \"--\" "
       "as "
       "no option is written after \"--\") (usage: nuvik set [--if-value OLD] [--if-absent] DB KEY VALUE)\n"},
      {{"watch", "--exit-on-chnage", "C:\\db"},
       "unknown option '--exit-on-chnage' (the nearest is --exit-on-change"},
      {{"diff", "--jsno", "C:\\db"}, "unknown option '--jsno' (the nearest is --json"},
      {{"query", "--exit-staus", "C:\\db", "Colour"},
       "unknown option '--exit-staus' (the nearest is --exit-status"},
      {{"set", "C:\\db", "Colour", "--blue"}, "unknown option '--blue'"},
      {{"--lgo", "query", "C:\\db", "Colour"}, "nuvik: unknown option --lgo (the nearest is --log"},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments[1];
    EXPECT_EQ(result.out, "") << c.arguments[1];
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\Prog\\--if-absnt")));
  EXPECT_EQ(ReadFile("C:\\db"), "Colour=red\r\n");
  // After "--" such a word is a databank or a value, as every Unix tool has it.
  ProgramResult named = Run({"set", "--", "--odd", "K", "--blue"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile("C:\\Prog\\--odd"), "K=--blue\r\n");
}

TEST_F(NuvikMessages, RefusalsNameTheCauseThePathAndTheWayOut) {
  WriteFile("C:\\db", "A=1\r\n");
  std::string here = std::filesystem::current_path().string();
  std::filesystem::create_directories(root_ + "/afolder");
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string err;  // a part of standard error
  } cases[] = {
      {{"apply", "C:\\db", root_ + "/afolder"},
       "",
       "is a folder: name the file to read, or - for standard input"},
      {{"import", "C:\\db", root_ + "/afolder"},
       "",
       "FILE " + root_ + "/afolder (" + root_ + "/afolder) is a folder"},
      {{"apply", "C:\\db", "nosuch.txt"},
       "",
       "cannot read FILE nosuch.txt (" + here + "/nosuch.txt): file not found"},
      {{"import", "C:\\db", "-"}, R"([{"key": "a", "value": 1}])", "a value must be a string"},
      {{"watch", "C:\\NoDir\\x"}, "", "watch: path not found: C:\\NoDir\\x (" + root_ + "/C/NoDir/x)"},
      {{"set", "C:\\NoDir\\x", "K", "v"},
       "",
       "(the folder " + root_ + "/C/NoDir is missing, and nuvik makes no folders: mkdir -p '" + root_ +
           "/C/NoDir')"},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.arguments, c.input);
    EXPECT_EQ(result.status, 1) << c.arguments[0];
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\n");
  // A name with "/" is a name of the program folder: said, and done as told.
  MakeFolder("C:\\Prog\\drives");
  ProgramResult named = Run({"set", "drives/app", "K", "v"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(
      named.err,
      "nuvik: warning: drives/app is taken as a name in the program folder, not as a path of this machine: "
      "a path of this machine begins with \"/\", \"./\" or \"../\" (./drives/app)\n");
}

// A set on a databank with LF-only line ends goes on, and says what check
// would say.
TEST_F(NuvikMessages, ASetOnLfOnlyLinesSaysSo) {
  WriteFile("C:\\db", "A=1\r\nB=2\nC=3\r\n");
  ProgramResult result = Run({"set", "C:\\db", "D", "4"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      "nuvik: warning: C:\\db has an LF-only line end on line 2, which the store reads as part of the line: "
      "nuvik check names them, nuvik check --fix-line-ends mends them\n");
  EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\nB=2\nC=3\r\nD=4\r\n");
  EXPECT_EQ(Run({"set", "C:\\fine", "A", "1"}).err, "");
}
