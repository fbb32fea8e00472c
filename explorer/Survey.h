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

// The warning for the file at `path`, whose survey found a line feed without
// a carriage return: the lines that end so, as the databank health check
// ("nuvik check") numbers them, and what the store makes of them; "" when
// there is none.
std::string BareLineFeedsNote(const std::string& path);

}  // namespace explorer
