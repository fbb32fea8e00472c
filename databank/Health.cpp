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

long FixLineEnds(const std::string& databank) {
  long changed = 0;
  ReplaceDatabank(databank, [&]() -> std::optional<std::string> {
    std::string bytes = ReadWhole(ResolveDatabank(databank));
    std::string fixed;
    fixed.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        fixed += '\r';
        ++changed;
      }
      fixed += bytes[i];
    }
    if (changed == 0) return std::nullopt;
    return fixed;
  });
  return changed;
}

}  // namespace Data
