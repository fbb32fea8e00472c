#include "explorer/Survey.h"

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
      if (line.find_first_not_of(' ') != std::string::npos) survey.last_filled = count.Read();
      survey.bare_line_feeds |= line.find('\n') != std::string::npos;
      survey.binary |= line.find('\0') != std::string::npos;
    }
    survey.lines = count.Lines();
    survey.readable = true;
  } catch (const platform::Error&) {
    return {};
  }
  return survey;
}

}  // namespace explorer
