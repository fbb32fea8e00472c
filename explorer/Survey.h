#pragma once

#include <string>

// What the explorer learns of a file by reading it once, without the store
// (so without log lines): the listings' progress and the line-end check.
namespace explorer {

struct FileSurvey {
  bool readable = false;         // the file exists and could be read
  long lines = 0;                // counted as the store counts them
  long last_filled = 0;          // the last line that holds more than blanks (0: none)
  bool bare_line_feeds = false;  // a line feed without a carriage return before it
  bool binary = false;           // it holds a NUL byte: no text file
};

// The survey of the file at `path`; an empty one for a file that cannot be read.
FileSurvey Survey(const std::string& path);

// The warning for a file whose lines end in a line feed alone.
constexpr char kBareLineFeeds[] = "lines end in LF only, not CR LF: the store reads the file as one line";

}  // namespace explorer
