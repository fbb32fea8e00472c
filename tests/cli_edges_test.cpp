#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/Nuvik.h"

// The promises of export, import, apply and the writers at their edges: what
// a round trip keeps, what an import refuses, what a dry run shows, and what
// is never taken for a success.
class NuvikEdges : public Nuvik {};

// export carries every entry that answers, through the whole file, so that
// an import of it into an empty databank answers every key as the source.
TEST_F(NuvikEdges, ExportThenImportAnswersEveryKeyAsTheSource) {
  WriteFile("C:\\from",
            "A=1\r\n"
            "\r\n"  // the listing stops here; the keys after it still answer
            "B=2\r\n"
            "K=first\r\n"
            "k=second\r\n"  // the first line of a key is the one that counts
            "Empty=\r\n"    // absent, however a later line fills it
            "Empty=late\r\n"
            "no equals line\r\n"
            " Spaced  =  out \r\n");
  ProgramResult exported = Run({"export", "C:\\from"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "[\n"
            "  {\"key\": \"A\", \"value\": \"1\"},\n"
            "  {\"key\": \"B\", \"value\": \"2\"},\n"
            "  {\"key\": \"K\", \"value\": \"first\"},\n"
            "  {\"key\": \"Spaced\", \"value\": \"out\"}\n"
            "]\n");
  // The listing of the explorer is another thing: it ends at the blank line.
  EXPECT_EQ(Run({"list", "--json", "C:\\from"}).out, "[\n  {\"key\": \"A\", \"value\": \"1\"}\n]\n");

  ASSERT_EQ(Run({"import", "C:\\to", "-"}, exported.out).status, 0);
  for (const char* key : {"A", "B", "K", "k", "Empty", "Spaced", "no equals line"})
    EXPECT_EQ(Run({"query", "C:\\to", key}).out, Run({"query", "C:\\from", key}).out) << key;
  ProgramResult diff = Run({"diff", "C:\\from", "C:\\to"});
  EXPECT_EQ(diff.status, 0) << diff.out;
}

// A strict reader: each fault is refused whole, with its place and reason,
// and nothing is written.
TEST_F(NuvikEdges, ImportRefusesWhatNoOtherWriterWouldWrite) {
  WriteFile("C:\\db", "A=1\r\n");
  const struct {
    std::string json;
    std::string reason;  // a part of the message
  } cases[] = {
      {R"([{"key": "", "value": "v"}])", "an empty key at line 1, column 10 (byte 10)"},
      {R"([{"key": "  ", "value": "v"}])", "a key of blanks only"},
      {"[{\"key\": \"B\", \"value\": \"1\"},\n {\"key\": \"\", \"value\": \"v\"}]", "an empty key at line 2"},
      {R"([{"key": "a\u0000b", "value": "v"}])", "a key that holds a NUL byte"},
      {R"([{"key": "a", "value": "x\u0000"}])", "the value of \"a\" holds a NUL byte"},
      {R"([{"key": "a", "value": "x\ny"}])", "the value of \"a\" holds a line feed (LF)"},
      {R"([{"key": "a\rb", "value": "v"}])", "a key that holds a carriage return (CR)"},
      {R"([{"key": "a=b", "value": "v"}])", "a key that holds \"=\""},
      {"[{\"key\": \"a\", \"value\": \"x\ny\"}]", "a control character inside a string"},
      {R"([{"key": "a"}])", "an object without \"value\""},
      {R"([{"value": "1"}])", "an object without \"key\""},
      {R"([{"key": "a", "value": "  "}])",
       "the value of \"a\" is empty or blank, which would remove the key"},
      {R"([{"key": "a", "value": 1}])", "a value must be a string"},
      {R"([{"key": "a", "value": "1", "note": "x"}])", "an unknown member \"note\""},
      {R"([{"key": "a", "key": "b", "value": "1"}])", "a second \"key\""},
      {R"([{"key": "a" "value": "1"}])", "\",\" or \"}\" expected between members"},
      {R"([{"key": "a", "value": "1"} {"key": "b", "value": "2"}])", "\",\" or \"]\" expected"},
      {R"([{"key": "a", "value": "1"}] x)", "text after the array"},
      {R"({"key": "a", "value": "1"})", "an import is one JSON array"},
      {R"([{"key": "a", "value": "1)", "a string without its closing quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ProgramResult result = Run({"import", "C:\\db", "-"}, c.json);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("import: read JSON: " + c.reason), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile("C:\\db"), "A=1\r\n");
  }
  // null is the one way to remove a key.
  ProgramResult removed =
      Run({"import", "C:\\db", "-"}, R"([{"key": "A", "value": null}, {"key": "B", "value": "2"}])");
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(ReadFile("C:\\db"), "B=2\r\n");
}

// The dry run prints exactly what diff prints after the real apply.
TEST_F(NuvikEdges, ApplyDryRunShowsWhatDiffShowsAfterTheApply) {
  const std::string before = "Colour=Red\r\nGone=x\r\nShort=ab\r\n[section]\r\nTail=t\r\n";
  const std::string script =
      "Colour = red\n"            // letter case only: already recorded, no change
      "Short = a longer value\n"  // rewritten, to the end of the file
      "New = 1\n"
      "Gone =\n"
      "Tail = u\n";
  WriteFile("C:\\db", before);
  WriteFile("C:\\old", before);
  ProgramResult dry = Run({"apply", "--dry-run", "C:\\db", "-"}, script);
  ASSERT_EQ(dry.status, 1) << dry.err;
  EXPECT_EQ(ReadFile("C:\\db"), before);
  ASSERT_EQ(Run({"apply", "C:\\db", "-"}, script).status, 0);
  ProgramResult diff = Run({"diff", "C:\\old", "C:\\db"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(dry.out, diff.out);
  EXPECT_EQ(dry.out.find("Colour"), std::string::npos) << dry.out;
}

// A blank KEY is a mistake on the command line, not a success that wrote
// nothing; a text that would forge a queue entry is refused whole.
TEST_F(NuvikEdges, RefusedWordsWriteNothingAndExitTwo) {
  WriteFile("C:\\db", "=orphan\r\nA=1\r\n");
  WriteFile("C:\\q", "--- Entry by CFP Default on 01-01-2020 00:00:00\r\nfirst\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      {{"set", "C:\\db", "", "x"}, "", 2, "set: KEY is empty or blank"},
      {{"set", "C:\\db", "  ", "x"}, "", 2, "set: KEY is empty or blank"},
      {{"set", "--if-absent", "C:\\db", " ", "x"}, "", 2, "set: KEY is empty or blank"},
      {{"remove", "C:\\db", ""}, "", 2, "remove: KEY is empty or blank"},
      {{"cfp-write", "C:\\q", "-"}, "text\n---forged\nmore\n", 1, "line 2 of the text begins with \"---\""},
      {{"cfp-write", "C:\\q", "---forged"}, "", 1, "line 1 of the text begins with \"---\""},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << c.arguments[0] << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.arguments[0];
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFile("C:\\db"), "=orphan\r\nA=1\r\n");
  EXPECT_EQ(ReadFile("C:\\q"), "--- Entry by CFP Default on 01-01-2020 00:00:00\r\nfirst\r\n");
}

// A side of diff that names no file is said, as list says it; the exit
// status stays diff's.
TEST_F(NuvikEdges, DiffSaysWhichSideIsNoDatabank) {
  WriteFile("C:\\db", "A=1\r\n");
  ProgramResult result = Run({"diff", "C:\\db", "C:\\nosuch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "- A = 1\n");
  EXPECT_EQ(result.err, "nuvik: diff: no databank: file not found: C:\\nosuch (" + root_ + "/C/nosuch)\n");
  ProgramResult neither = Run({"diff", "C:\\none1", "C:\\none2"});
  EXPECT_EQ(neither.status, 0);
  EXPECT_NE(neither.err.find("C:\\none1"), std::string::npos);
  EXPECT_NE(neither.err.find("C:\\none2"), std::string::npos);
}

// Where the key index cannot be had for want of memory, the shell scans, as
// a single query does; running out of memory is said with the databank.
TEST_F(NuvikEdges, TheShellScansWhereTheKeyIndexFindsNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory cannot run under an address-space limit";
#else
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit (util-linux)";
  // 48 MiB of lines: a scan needs a few MiB, the index more than the limit.
  std::string text;
  text.reserve(50u << 20);
  for (int i = 0; text.size() < (48u << 20); ++i)
    text += "Key" + std::to_string(i) + "=value of line " + std::to_string(i) + " padded out a little\r\n";
  text += "Last=found\r\n";
  WriteFile("C:\\big", text);
  // The index is built on a second look at a file that has settled.
  ::sleep(4);
  std::string script;
  for (int i = 0; i < 4; ++i) script += "query C:\\big Last\n";
  ProgramResult result =
      RunProgram("/usr/bin/prlimit", {"--as=" + std::to_string(96u << 20), NUVIK_BINARY, "shell"}, script);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "found\nfound\nfound\nfound\n");
  EXPECT_EQ(result.err.find("bad_alloc"), std::string::npos) << result.err;
  // Where nothing will do, the message names the databank, never bad_alloc.
  ProgramResult listed =
      RunProgram("/usr/bin/prlimit", {"--as=" + std::to_string(64u << 20), NUVIK_BINARY, "list", "C:\\big"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.err, "nuvik: list: out of memory while working on C:\\big\n");
#endif
}
