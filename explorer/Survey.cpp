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
    bool last_empty = false;
    // A lone LF is no line end for the store: it stays inside the line.
    while (file.ReadLine(line)) {
      ++survey.lines;
      last_empty = line.empty();
      if (line.find_first_not_of(' ') != std::string::npos) survey.last_filled = survey.lines;
      survey.bare_line_feeds |= line.find('\n') != std::string::npos;
      survey.binary |= line.find('\0') != std::string::npos;
    }
    if (last_empty) --survey.lines;
    survey.readable = true;
  } catch (const platform::Error&) {
    return {};
  }
  return survey;
}

}  // namespace explorer
