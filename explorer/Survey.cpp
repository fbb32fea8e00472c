/*
 * Reads a file line by line to learn how many lines the store would count, which one is the last
 * that is not blank, and whether there are lone line feeds or NUL bytes. BareLineFeedsNote reads
 * the whole text again and names the lines that the health check reports as ending in a lone LF.
 * Both give an empty result instead of raising when the file cannot be read.
 */
#include "explorer/Survey.h"

#include "databank/Health.h"
#include "platform/Error.h"
#include "platform/Files.h"

namespace explorer {

FileSurvey Survey(const std::string& path) {
  FileSurvey survey;
  if (!platform::FileExists(path)) return survey;
  try {
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    std::string line;
    platform::LineCount count;
    // A lone LF is no line end for the store: it stays inside the line.
    while (file.ReadLine(line)) {
      count.Saw(line);
      // Only a line with something besides spaces moves last_filled, so trailing blank lines leave
      // it on the last filled one.
      if (line.find_first_not_of(' ') != std::string::npos) survey.last_filled = count.Read();
      survey.bare_line_feeds |= line.find('\n') != std::string::npos;
      survey.binary |= line.find('\0') != std::string::npos;
    }
    survey.lines = count.Lines();
    survey.readable = true;
  } catch (const platform::Error&) {
    // A read error partway through discards what was counted, so readable stays false.
    return {};
  }
  return survey;
}

std::string BareLineFeedsNote(const std::string& path) {
  std::vector<long> lines;
  try {
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    std::string text = file.ReadRest();
    file.Close();
    for (const Data::Remark& remark : Data::ExamineDatabankText(text))
      if (remark.kind == Data::Remark::Kind::kFinding && remark.text.starts_with("LF alone"))
        lines.push_back(remark.line);
  } catch (const platform::Error&) {
    return "";
  }
  if (lines.empty()) return "";
  if (lines.size() == 1)
    return "line " + std::to_string(lines.front()) +
           " ends in LF only, not CR LF: the store reads it and the next line as one (nuvik check)";
  constexpr size_t kNamed = 5;
  std::string named;
  for (size_t i = 0; i < lines.size() && i < kNamed; ++i) {
    bool last = i + 1 == lines.size() || i + 1 == kNamed;
    named += (i == 0 ? "" : last && lines.size() <= kNamed ? " and " : ", ") + std::to_string(lines[i]);
  }
  if (lines.size() > kNamed) named += " and " + std::to_string(lines.size() - kNamed) + " more";
  return "lines " + named +
         " end in LF only, not CR LF: the store reads each with the line after it as one (nuvik check)";
}

}  // namespace explorer
