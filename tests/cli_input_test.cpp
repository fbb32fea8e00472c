/*
 * Checks that nuvik refuses malformed command lines before touching any file. It covers numbers
 * that are not plain decimal 32-bit values, extra or missing words, a value given to --log, shell
 * lines with an empty command or an open quote, and keys or values holding "=", CR or LF. Cases
 * run through the Nuvik fixture's Run: refused words end with status 2, while store refusals of
 * keys and values end with status 1 and leave both files unchanged. cli::SplitShellLine is also
 * called directly to pin how quotes split and join words.
 */
#include <gtest/gtest.h>

#include "cli/Runner.h"
#include "tests/Nuvik.h"

// Words that nuvik rejects before anything runs, in its own words.

TEST_F(Nuvik, NumbersArePlainDecimal32BitWholeNumbers) {
  // The number under test is appended last; name is how the message calls that argument, and usage
  // is the usage line the message ends with.
  struct Command {
    std::vector<std::string> words;  // the number goes last
    const char* name;
    const char* usage;
  } commands[] = {
      {{"line", "C:\\db"}, "N", "nuvik line DB N"},
      {{"simple-add-serial", "C:\\db", "S", "x"}, "N", "nuvik simple-add-serial DB PREFIX VALUE N"},
      {{"run", "App"}, "STYLE", "nuvik run APP STYLE"},
      {{"ensure-running", "App"}, "STYLE", "nuvik ensure-running [--timeout SECONDS] APP STYLE"},
  };
  for (const Command& command : commands) {
    // 2147483648 and -2147483649 lie one past each 32-bit signed bound, and 4294967296 is 2^32;
    // the rest cover other bases, fractions, exponents, a leading "+", blanks, an empty word and a
    // lone "-".
    for (const char* bad : {"0x10", "4294967296", "99999999999999999999", "2147483648", "-2147483649", "abc",
                            "1.5", "1e3", "+5", " 5", "5 ", "", "-", "0b1"}) {
      std::vector<std::string> words = command.words;
      words.push_back(bad);
      ProgramResult result = Run(words);
      EXPECT_EQ(result.status, 2) << command.words[0] << " " << bad;
      EXPECT_EQ(result.err, "nuvik: " + command.words[0] + ": " + command.name +
                                " must be a whole number from -2147483648 to 2147483647, not '" + bad +
                                "' (usage: " + command.usage + ")\n");
    }
  }
  // No refused command got far enough to create the databank or C:\FileLoc.
  EXPECT_FALSE(Exists("C:\\db"));
  EXPECT_FALSE(Exists("C:\\FileLoc"));
  WriteFile("C:\\db", "a=1\r\n");
  // Both bounds are accepted, and "007" passes as decimal despite its leading zeros.
  for (const char* good : {"2147483647", "-2147483648", "0", "007"}) {
    ProgramResult result = Run({"line", "C:\\db", good});
    EXPECT_EQ(result.status, 0) << good << result.err;
  }
  EXPECT_EQ(Run({"line", "C:\\db", "001"}).out, "a=1\n");
  EXPECT_EQ(Run({"simple-add-serial", "C:\\db", "S", "x", "-2147483648"}).status, 0);
  // The smallest value is joined to the prefix as it stands, giving the key S-2147483648 after the
  // existing entry.
  EXPECT_EQ(ReadFile("C:\\db"), "a=1\r\nS-2147483648=x\r\n");
}

// Extra words are each quoted, a trailing "--" counts as one more extra word, and a missing
// argument is named by its usage name.
TEST_F(Nuvik, RejectionsSpeakTheToolsOwnWords) {
  struct Case {
    std::vector<std::string> arguments;
    const char* err;
  } cases[] = {
      {{"query", "C:\\db", "k", "x"},
       "nuvik: query: unexpected word 'x' (usage: nuvik query [--exit-status] DB KEY)\n"},
      {{"query", "C:\\db", "k", "x", "--"},
       "nuvik: query: unexpected words 'x' '--' (usage: nuvik query [--exit-status] DB KEY)\n"},
      {{"clear-caches", "now"}, "nuvik: clear-caches: unexpected word 'now' (usage: nuvik clear-caches)\n"},
      {{"query", "C:\\db"}, "nuvik: query: KEY is required (usage: nuvik query [--exit-status] DB KEY)\n"},
      {{"line", "C:\\db"}, "nuvik: line: N is required (usage: nuvik line DB N)\n"},
      {{"check"}, "nuvik: check: DB is required (usage: nuvik check [--fix-line-ends] DB...)\n"},
      {{"--log=x", "query", "C:\\db", "k"},
       "nuvik: the option --log takes no value: --log=x (nuvik --help)\n"},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.err, c.err);
  }
}

// Words that a parser might read as lists or markers ("[a,b]", "[]", "{}",
// "%%") are names like any others, also where an argument takes several
// words: each databank (here in the program directory, by its bare name) is
// found by the name as given.
TEST_F(Nuvik, WordsThatLookLikeListsStandAsTheyAre) {
  const std::vector<std::string> names = {"[a,b]", "[]", "{}", "%%"};
  std::vector<std::string> check = {"check"};
  std::string report;
  for (size_t i = 0; i < names.size(); ++i) {
    // A bare name resolves in the program directory C:\Prog; the distinct value per file shows
    // that each query reaches its own file.
    WriteFile("C:\\Prog\\" + names[i], "k=" + std::to_string(i) + "\r\n");
    EXPECT_EQ(Run({"query", names[i], "k"}).out, std::to_string(i) + "\n") << names[i];
    check.push_back(names[i]);
    report += names[i] + ": 0 findings, 0 notes\n";
  }
  ProgramResult result = Run(check);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, report);
}

// open_quote is the 0-based index of a quote left open, or npos if none. In "say 'it''s" the quote
// at 4 closes at 7 and the one at 8 stays open, giving the word "its" and 8; a lone quote still
// yields one empty word.
TEST(ShellLine, QuotesJoinAndAQuoteLeftOpenIsMarked) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    size_t open_quote;
  } cases[] = {
      {"set 'C:\\My Data\\b' \"k\"ey ''", {"set", "C:\\My Data\\b", "key", ""}, std::string::npos},
      {"a\"b c\"d 'e\"f'", {"ab cd", "e\"f"}, std::string::npos},
      {"query \"C:\\db k", {"query", "C:\\db k"}, 6},
      {"say 'it''s", {"say", "its"}, 8},
      {"\"", {""}, 0},
      {"  ", {}, std::string::npos},
  };
  for (const Case& c : cases) {
    cli::ShellLine split = cli::SplitShellLine(c.line);
    EXPECT_EQ(split.words, c.words) << c.line;
    EXPECT_EQ(split.open_quote, c.open_quote) << c.line;
  }
}

// A line whose first word is empty names no command: it is refused, and the
// shell goes on with the next line.
TEST_F(Nuvik, ShellRefusesAnEmptyCommandName) {
  // Both "" and '' are empty once unquoted; only the third line runs, so its answer is the whole
  // output while status 2 reports the two refusals.
  ProgramResult result = Run({"shell"}, "\"\" C:\\db\n''\nresolve C:\\x\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "C:\\x\n");
  EXPECT_NE(result.err.find("line 1"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
}

TEST_F(Nuvik, ShellRejectsALineThatLeavesAQuoteOpen) {
  ProgramResult result = Run({"shell"},
                             "set C:\\db k \"v\n"
                             "resolve 'C:\\x y'\n"
                             "set C:\\db k 'v w\"\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "C:\\x y\n");
  // Columns count from 1: in set C:\db k "v the quote is the 13th character, which is index 12 to
  // SplitShellLine. On the third line the double quote sits inside single quotes and does not
  // close them.
  EXPECT_EQ(result.err,
            "nuvik: line 1: the quote \" at column 13 is not closed\n"
            "nuvik: line 3: the quote ' at column 13 is not closed\n");
  EXPECT_FALSE(Exists("C:\\db"));
}

TEST_F(Nuvik, KeysAndValuesThatWouldBreakALineAreRefused) {
  // C:\FileLoc names C:\Temp\STATUS as the status file, so the register and register-info refusals
  // name that path.
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  const std::string kTail = ", which no entry line can hold: ";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"set", "C:\\db", "Key", "v\r\nInjected=1"},
       "nuvik: set: Set: invalid argument: the value holds a carriage return (CR)" + kTail + "C:\\db\n"},
      {{"set", "C:\\db", "a=b", "v"},
       "nuvik: set: Set: invalid argument: the key holds \"=\"" + kTail + "C:\\db\n"},
      {{"set", "C:\\db", "Keep", "2\nx=3"},
       "nuvik: set: Set: invalid argument: the value holds a line feed (LF)" + kTail + "C:\\db\n"},
      {{"append-serial", "C:\\db", "Bank", "x\ny"},
       "nuvik: append-serial: AppendSerial: invalid argument: the value holds a line feed (LF)" + kTail +
           "C:\\db\n"},
      {{"simple-add-serial", "C:\\db", "S=", "x", "1"},
       "nuvik: simple-add-serial: SimpleAddSerial: invalid argument: the key holds \"=\"" + kTail +
           "C:\\db\n"},
      {{"register", "App=1"},
       "nuvik: register: Set: invalid argument: the key holds \"=\"" + kTail + "C:\\Temp\\STATUS\n"},
      {{"register-info", "App", "Author", "A\rB"},
       "nuvik: register-info: Set: invalid argument: the value holds a carriage return (CR)" + kTail +
           "C:\\Temp\\STATUS\n"},
  };
  for (const Case& c : cases) {
    // Both files are rewritten before each case and compared after it, so even a partial write by
    // a refused command would show.
    WriteFile("C:\\db", "Keep=1\r\n");
    WriteFile("C:\\Temp\\STATUS", "Other running=Yes\r\n");
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadFile("C:\\db"), "Keep=1\r\n");
    EXPECT_EQ(ReadFile("C:\\Temp\\STATUS"), "Other running=Yes\r\n");
  }
}
