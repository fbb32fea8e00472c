/*
 * Runs nuvik check on databank bytes written through the Nuvik fixture and compares standard
 * output, standard error, exit status and the file afterwards. Findings make the exit status 1,
 * while notes alone leave it 0. Several databanks are checked in the order given, and the run
 * stops at one that is missing. With --fix-line-ends, lone LF line ends become CR LF unless the
 * change would alter what a key answers.
 */
#include <gtest/gtest.h>

#include "tests/Nuvik.h"

// nuvik check on a fixture of each kind: what it prints and how it exits.
TEST_F(Nuvik, CheckReportsFindingsAndNotesByLine) {
  struct Case {
    // A std::string so that the NUL in the length-6 case is kept; a plain C string would end at
    // it.
    std::string bytes;
    int status;
    std::string out;
  } cases[] = {
      {"a = 1\r\nb=2\r\n", 0, "C:\\d\\db: 0 findings, 0 notes\n"},
      {"x=9\ny=8\r\n", 1,
       "C:\\d\\db:1: finding: LF alone ends the line, not CR LF: the store reads it and the next as one "
       "line\n"
       "C:\\d\\db: 1 finding, 0 notes\n"},
      {"a=1\rb=2\r\n", 1,
       "C:\\d\\db:1: finding: CR alone ends the line, not CR LF\nC:\\d\\db: 1 finding, 0 notes\n"},
      {"a=1\r\nb=2", 1,
       "C:\\d\\db:2: finding: the last line has no line end\nC:\\d\\db: 1 finding, 0 notes\n"},
      {std::string("a=\0b\r\n", 6), 1,
       "C:\\d\\db:1: finding: control byte 0x00 at column 3\nC:\\d\\db: 1 finding, 0 notes\n"},
      {"text\r\n", 1,
       "C:\\d\\db:1: finding: no \"=\": the line is no entry\nC:\\d\\db: 1 finding, 0 notes\n"},
      {"k=1\r\nK =2\r\n", 1,
       "C:\\d\\db:2: finding: the key \"K\" stands again: only line 1 counts\nC:\\d\\db: 1 finding, 0 "
       "notes\n"},
      {"\r\n a=1\r\nb=\xE9 \r\n", 0,
       "C:\\d\\db:1: note: blank line\nC:\\d\\db:2: note: blank at the start of the line\n"
       "C:\\d\\db:3: note: blank at the end of the line\nC:\\d\\db:3: note: invalid UTF-8 at column 3\n"
       "C:\\d\\db: 0 findings, 4 notes\n"},
  };
  for (const Case& c : cases) {
    WriteFile("C:\\d\\db", c.bytes);
    ProgramResult result = Run({"check", "C:\\d\\db"});
    // Streaming the bytes names the failing case in the test output.
    EXPECT_EQ(result.status, c.status) << c.bytes;
    EXPECT_EQ(result.out, c.out);
    // The summary on standard error appears only when a finding set the status; with notes alone
    // it stays empty.
    EXPECT_EQ(result.err, c.status == 0 ? "" : "nuvik: check: findings in 1 of 1 databank\n");
    // check only reads: the file must come back byte for byte, findings or not.
    EXPECT_EQ(ReadFile("C:\\d\\db"), c.bytes);
  }
}

TEST_F(Nuvik, CheckTakesSeveralDatabanksAndStopsAtAMissingOne) {
  WriteFile("C:\\d\\good", "a=1\r\n");
  WriteFile("C:\\d\\bad", "a=1\nb=2\r\n");
  // The good databank is named twice and each argument counts, so the total is 3 with 1 bad.
  ProgramResult result = Run({"check", "C:\\d\\good", "C:\\d\\bad", "C:\\d\\good"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "nuvik: check: findings in 1 of 3 databanks\n");
  EXPECT_NE(result.out.find("C:\\d\\bad: 1 finding, 0 notes\n"), std::string::npos) << result.out;
  // The missing databank comes last, so the good one is still reported on standard output before
  // the error.
  ProgramResult missing = Run({"check", "C:\\d\\good", "C:\\d\\none"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "C:\\d\\good: 0 findings, 0 notes\n");
  // The error gives the Windows path and, in brackets, its host path under root_.
  EXPECT_EQ(missing.err, "nuvik: check: open: file not found: C:\\d\\none (" + root_ + "/C/d/none)\n");
}

TEST_F(Nuvik, CheckFixLineEndsRewritesLfOnlyLineEndsAndSaysHowMany) {
  struct Case {
    std::string before;
    std::string after;
    std::string out;
  } cases[] = {
      {"x=9\ny=8\r\nz=7\n", "x=9\r\ny=8\r\nz=7\r\n", "C:\\d\\db: 2 line ends made CR LF\n"},
      {"\nx=9", "\r\nx=9", "C:\\d\\db: 1 line end made CR LF\n"},
      {"a=1\r\n", "a=1\r\n", "C:\\d\\db: 0 line ends made CR LF\n"},  // nothing to do: nothing written
  };
  for (const Case& c : cases) {
    // In the "\nx=9" case only the LF is changed; no line end is added to the last line.
    WriteFile("C:\\d\\db", c.before);
    ProgramResult result = Run({"check", "--fix-line-ends", "C:\\d\\db"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(ReadFile("C:\\d\\db"), c.after);
    // After the fix, a plain check must no longer report a lone LF.
    EXPECT_EQ(Run({"check", "C:\\d\\db"}).out.find("LF alone"), std::string::npos);
  }
}

// A line that LF alone hid would answer before the line that answers now:
// the fix is not made for that databank, which nuvik names with the key, and
// the other databanks are fixed.
TEST_F(Nuvik, CheckFixLineEndsLeavesADatabankWhoseAnswersItWouldChange) {
  WriteFile("C:\\d\\db", "a=1\r\nx=9\ny=8\n");
  ASSERT_EQ(Run({"set", "C:\\d\\db", "y", "7"}).status, 0);
  std::string before = ReadFile("C:\\d\\db");
  // The store reads "x=9\ny=8\n" as one line with key x, so set finds no y and appends "y=7" after
  // a CR LF.
  ASSERT_EQ(before, "a=1\r\nx=9\ny=8\n\r\ny=7\r\n");
  WriteFile("C:\\d\\good", "x=9\ny=8\r\n");
  // Made CR LF, "y=8" would stand before "y=7" and answer first; that is the ("7", then "8") of
  // the message.
  ProgramResult result = Run({"check", "--fix-line-ends", "C:\\d\\db", "C:\\d\\good"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "C:\\d\\db: line ends left as they are: made CR LF, they would change what the key \"y\" answers "
            "(\"7\", then \"8\")\n"
            "C:\\d\\good: 1 line end made CR LF\n");
  EXPECT_EQ(result.err, "nuvik: check: line ends left as they are in 1 of 2 databanks\n");
  // The refused databank is left unchanged and still answers 7, while good is fixed in the same
  // run.
  EXPECT_EQ(ReadFile("C:\\d\\db"), before);
  EXPECT_EQ(Run({"query", "C:\\d\\db", "y"}).out, "7\n");
  EXPECT_EQ(ReadFile("C:\\d\\good"), "x=9\r\ny=8\r\n");
}
