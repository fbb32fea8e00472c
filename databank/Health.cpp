#include "databank/Health.h"

#include <cstdio>
#include <map>

#include "databank/Data.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

using Kind = Remark::Kind;

std::string ByteText(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The remarks on one line's text (without its line end).
void ExamineLine(std::string_view text, long number, std::map<std::string, long>& first_lines,
                 std::vector<Remark>& remarks) {
  size_t controls = 0;
  size_t first_control = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsControl(static_cast<unsigned char>(text[i]))) continue;
    if (controls++ == 0) first_control = i;
  }
  if (controls > 0)
    remarks.push_back({Kind::kFinding, number,
                       "control byte " + ByteText(static_cast<unsigned char>(text[first_control])) +
                           " at column " + std::to_string(first_control + 1) +
                           (controls > 1 ? " (" + std::to_string(controls) + " in the line)" : "")});
  std::string trimmed = platform::Trim(text);
  if (trimmed.empty()) {
    remarks.push_back({Kind::kNote, number, "blank line"});
    return;
  }
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    remarks.push_back({Kind::kFinding, number, "no \"=\": the line is no entry"});
  } else if (std::string key = platform::Trim(text.substr(0, equals)); !key.empty()) {
    auto [first, inserted] = first_lines.emplace(platform::Upper(key), number);
    if (!inserted)
      remarks.push_back(
          {Kind::kFinding, number,
           "the key \"" + key + "\" stands again: only line " + std::to_string(first->second) + " counts"});
  }
  if (text.front() == ' ') remarks.push_back({Kind::kNote, number, "blank at the start of the line"});
  if (text.back() == ' ') remarks.push_back({Kind::kNote, number, "blank at the end of the line"});
  if (size_t invalid = platform::InvalidUtf8Offset(text); invalid != std::string_view::npos)
    remarks.push_back({Kind::kNote, number, "invalid UTF-8 at column " + std::to_string(invalid + 1)});
}

}  // namespace

std::vector<Remark> ExamineDatabankText(std::string_view bytes) {
  std::vector<Remark> remarks;
  std::map<std::string, long> first_lines;  // upper-case key -> the line that counts
  size_t start = 0;
  for (long number = 1; start < bytes.size(); ++number) {
    size_t end = bytes.find_first_of("\r\n", start);
    ExamineLine(bytes.substr(start, end == std::string_view::npos ? end : end - start), number, first_lines,
                remarks);
    if (end == std::string_view::npos) {
      remarks.push_back({Kind::kFinding, number, "the last line has no line end"});
      break;
    }
    if (bytes[end] == '\n') {
      remarks.push_back({Kind::kFinding, number,
                         "LF alone ends the line, not CR LF: the store reads it and the next as one line"});
      start = end + 1;
    } else if (end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      start = end + 2;
    } else {
      remarks.push_back({Kind::kFinding, number, "CR alone ends the line, not CR LF"});
      start = end + 1;
    }
  }
  return remarks;
}

namespace {

std::string ReadWhole(const std::string& path) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  std::string bytes = file.ReadRest();
  file.Close();
  return bytes;
}

}  // namespace

std::vector<Remark> CheckDatabank(const std::string& databank) {
  return ExamineDatabankText(ReadWhole(ResolveDatabank(databank)));
}

namespace {

// What Query answers for each key of a databank's text: the value of the
// first line that holds "=" and whose key matches (blanks around it aside,
// ASCII letter case aside), in the order of those lines. An empty value is
// an answer too: it hides later lines of the key.
struct Answer {
  std::string key;  // as the line writes it
  std::string value;
};
struct Answers {
  std::vector<Answer> in_order;
  std::map<std::string, size_t> by_key;  // the key in upper case -> its place in `in_order`
  const std::string* Find(const std::string& upper_key) const {
    auto found = by_key.find(upper_key);
    return found == by_key.end() ? nullptr : &in_order[found->second].value;
  }
};

Answers AnswersOf(std::string_view text) {
  Answers answers;
  platform::TextLines lines(text);
  std::string line;
  while (lines.ReadLine(line)) {
    if (line.find('=') == std::string::npos) continue;
    std::string key = KeyOfLine(line);
    if (answers.by_key.emplace(platform::Upper(key), answers.in_order.size()).second)
      answers.in_order.push_back({key, ValueOfLine(line)});
  }
  return answers;
}

// The keys whose answers `fixed` changes from those of `bytes`. What a user
// of the databank expects to keep is every answer that a program could have
// been given and relied on:
// - an answer that ran on over an LF-only line end ("9\ny=8" for x in
//   "x=9\ny=8") held another line's text: the fix cuts it at the line end,
//   and that is the repair; to anything else it must not change;
// - any other answer must stay exactly as it is, the empty answer (an empty
//   value that hides later lines of its key) included: a line that came to
//   light ahead of it would answer in its place;
// - a key that had no answer and gets one comes from a line that its writer
//   meant to be read and the store could not read, which is what the fix is
//   for: the program that asked for it was given nothing, and now is given
//   what was written for it;
// - a key that held an LF itself ("junk\ny" in "junk\ny=8") cannot be
//   asked for, since no entry can be written under it (keys and values that
//   hold CR or LF are refused), so it has no answer to keep.
std::vector<ChangedAnswer> ChangedAnswers(std::string_view bytes, std::string_view fixed) {
  Answers before = AnswersOf(bytes);
  Answers after = AnswersOf(fixed);
  std::vector<ChangedAnswer> changed;
  for (const Answer& answer : before.in_order) {
    if (answer.key.find('\n') != std::string::npos) continue;
    size_t line_end = answer.value.find('\n');
    std::string kept =
        line_end == std::string::npos ? answer.value : platform::Trim(answer.value.substr(0, line_end));
    const std::string* now = after.Find(platform::Upper(answer.key));
    std::string value = now == nullptr ? "" : *now;
    if (value != kept) changed.push_back({answer.key, answer.value, value});
  }
  return changed;
}

}  // namespace

LineEndFix FixLineEnds(const std::string& databank) {
  LineEndFix fix;
  ReplaceDatabank(databank, [&]() -> std::optional<std::string> {
    std::string bytes = ReadWhole(ResolveDatabank(databank));
    std::string fixed = platform::WithCrLfLineEnds(bytes, &fix.line_ends);
    if (fix.line_ends == 0) return std::nullopt;
    // Decided under the writers' lock, on the text that would be replaced.
    fix.changed_answers = ChangedAnswers(bytes, fixed);
    if (!fix.Made()) return std::nullopt;
    return fixed;
  });
  return fix;
}

}  // namespace Data
