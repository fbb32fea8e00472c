#pragma once

#include <string>

namespace platform {

// Appends `text` to the file at Windows path `path`, created when absent, as
// a log writer does line by line. The file is kept open between calls; every
// write first looks at the path, and a file that the path no longer names
// (rotated, deleted or replaced by another program) is left for the one it
// names now, so no line goes where the path does not point. The open file
// takes no file serial.
void AppendToLog(const std::string& path, const std::string& text);

// While a LogBatch lives, the text appended to a log is gathered in memory
// and written in pieces of up to 32 KiB, each after its own look at the path:
// a loop that logs a line a step (a listing) then costs a look and a write a
// piece instead of a line. The batch's first line is written at once, so a
// log that cannot be written stops the loop at its first step, as it would
// line by line. The order of the lines in every log stays as they were
// appended: text for another log first writes what is gathered, and so does
// opening the gathered log's file (the explorer may show the log while it
// lists); a failure to write it there is the batch's, reported by Finish,
// not by that call. Batches nest; the outermost one writes the rest and
// reports the failures of the inner ones.
class LogBatch {
 public:
  LogBatch();
  // Writes what is still gathered; a failure here is dropped, since the
  // batch ends by an exception then (Finish reports it otherwise).
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;
  // Writes what is gathered, reporting a failure as AppendToLog does, or
  // else the first failure kept for the batch.
  void Finish();
};

// Writes the gathered text when it is for the file at host path `host_path`.
void WriteGatheredLogFor(const std::string& host_path);

}  // namespace platform
