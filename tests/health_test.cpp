#include "databank/Health.h"

#include <gtest/gtest.h>

#include "tests/StoreWorld.h"

using Data::Remark;
using Remarks = std::vector<Remark>;
using namespace std::string_literals;

namespace Data {
void PrintTo(const Remark& remark, std::ostream* out) {
  *out << (remark.kind == Remark::Kind::kFinding ? "finding " : "note ") << remark.line << ": "
       << remark.text;
}
}  // namespace Data

namespace {

Remark Finding(long line, const std::string& text) { return {Remark::Kind::kFinding, line, text}; }
Remark Note(long line, const std::string& text) { return {Remark::Kind::kNote, line, text}; }

const char* kLfAlone = "LF alone ends the line, not CR LF: the store reads it and the next as one line";

}  // namespace

TEST(Health, EachKindOfRemarkWithItsLine) {
  struct Case {
    std::string bytes;
    Remarks remarks;
  } cases[] = {
      {"", {}},
      {"a = 1\r\nb=2\r\n", {}},  // blanks around "=" are the canonical form
      {"a=9\ny=8\r\n", {Finding(1, kLfAlone)}},
      {"a=1\rb=2\r\n", {Finding(1, "CR alone ends the line, not CR LF")}},
      {"a=1\r\nb=2", {Finding(2, "the last line has no line end")}},
      {"a=1\r\n\r", {Note(2, "blank line"), Finding(2, "CR alone ends the line, not CR LF")}},
      {"a=\x00\x01x\x01\r\n"s, {Finding(1, "control byte 0x00 at column 3 (3 in the line)")}},
      {"a=\tb\x7F\r\n", {Finding(1, "control byte 0x09 at column 3 (2 in the line)")}},
      {"free text\r\n=v\r\n", {Finding(1, "no \"=\": the line is no entry")}},
      {"Mode=a\r\nx=1\r\n MODE = b\r\nmode=c\r\n",
       {Finding(3, "the key \"MODE\" stands again: only line 1 counts"),
        Note(3, "blank at the start of the line"),
        Finding(4, "the key \"mode\" stands again: only line 1 counts")}},
      {"=a\r\n=b\r\n", {}},  // lines without a key are no entries; they never stand for one
      {"\r\n   \r\na=1\r\n", {Note(1, "blank line"), Note(2, "blank line")}},
      {" a=1\r\nb=2 \r\n",
       {Note(1, "blank at the start of the line"), Note(2, "blank at the end of the line")}},
      {"a=caf\xC3\xA9\r\nb=caf\xE9\r\nc=\xC0\xAF\r\nd=\xED\xA0\x80\r\ne=\xF4\x90\x80\x80\r\n",
       {Note(2, "invalid UTF-8 at column 6"), Note(3, "invalid UTF-8 at column 3"),
        Note(4, "invalid UTF-8 at column 3"), Note(5, "invalid UTF-8 at column 3")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Data::ExamineDatabankText(c.bytes), c.remarks) << c.bytes;
}

class HealthCheck : public StoreWorld {};

TEST_F(HealthCheck, ReadsTheResolvedFileAndChangesNothing) {
  std::string bytes = "x=9\ny=8\r\nbank=1";
  WriteFile("C:\\Prog\\bank", bytes);
  host_.ResetCounts();
  EXPECT_EQ(Data::CheckDatabank("bank"),
            (Remarks{Finding(1, kLfAlone), Finding(3, "the last line has no line end")}));
  EXPECT_EQ(ReadFile("C:\\Prog\\bank"), bytes);
  EXPECT_EQ(host_.Calls(platform::FaultHost::kWrite) + host_.Calls(platform::FaultHost::kRename), 0);
  EXPECT_FALSE(Exists("C:\\Prog\\Database_IO.log"));
  EXPECT_THROW(Data::CheckDatabank("C:\\Prog\\missing"), platform::Error);
}

// Making LF-only line ends CR LF brings lines to light that the store read as
// part of another line. The fix is made when every key that had an answer
// keeps it, apart from the answer that ran over such a line end, which is cut
// at it; keys that come to light anew are what the fix is for. Otherwise
// nothing is written and the keys are named.
TEST_F(HealthCheck, FixLineEndsKeepsEveryAnswerOrWritesNothing) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // equal to before: refused
    std::vector<Data::ChangedAnswer> changed;
  } cases[] = {
      {"a hidden line would come before the key's line",
       "a=1\r\nx=9\ny=8\n\r\ny=7\r\n",
       "a=1\r\nx=9\ny=8\n\r\ny=7\r\n",
       {{"y", "7", "8"}}},
      {"the hidden line on the first line", "x=9\ny=8\r\ny=7\r\n", "x=9\ny=8\r\ny=7\r\n", {{"y", "7", "8"}}},
      {"an empty value would answer first; two keys",
       "a=1\nY =\r\ny=7\r\nc=0\nB=3\r\nb=4\r\n",
       "a=1\nY =\r\ny=7\r\nc=0\nB=3\r\nb=4\r\n",
       {{"y", "7", ""}, {"b", "4", "3"}}},
      {"a cut answer that another line would replace",
       "a=1\nx=5\r\nx=9\ny=2\r\n",
       "a=1\nx=5\r\nx=9\ny=2\r\n",
       {{"x", "9\ny=2", "5"}}},
      {"new keys only", "x=9\ny=8\r\n", "x=9\r\ny=8\r\n", {}},
      {"a hidden duplicate after the line that counts",
       "y=7\r\nx=9\ny=8\nz=1\n",
       "y=7\r\nx=9\r\ny=8\r\nz=1\r\n",
       {}},
      {"the same answer twice", "x=9\ny=7\r\ny=7\r\n", "x=9\r\ny=7\r\ny=7\r\n", {}},
      {"a key holding the line end", "junk\ny=8\r\n", "junk\r\ny=8\r\n", {}},
  };
  const std::string db = "C:\\Data\\db";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(db, c.before);
    Data::ClearCaches();
    std::string y = Data::Query(db, "y");
    Data::LineEndFix fix = Data::FixLineEnds(db);
    EXPECT_EQ(ReadFile(db), c.after);
    EXPECT_EQ(fix.changed_answers, c.changed);
    if (!c.changed.empty()) {
      EXPECT_EQ(Data::Query(db, "y"), y);
      EXPECT_GT(fix.line_ends, 0);
      EXPECT_FALSE(fix.Made());
    } else {
      EXPECT_TRUE(fix.Made());
    }
  }
}
