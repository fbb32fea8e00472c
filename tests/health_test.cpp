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
