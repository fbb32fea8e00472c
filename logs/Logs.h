#pragma once

#include <string>

#include "platform/Clock.h"

// The diagnostic logs of the three library modules: Database_IO.log (the
// databank store), CFP_use.log (interface files) and STATUS.log (the STATUS
// client), all in the program directory and all of one line format.
namespace Logs {

// "MM-DD-YYYY HH:MM:SS" + fraction + "| " + message, without the line end.
std::string LogLine(const platform::Moment& moment, const std::string& message);

// Appends a line for `message` to Database_IO.log in the program directory.
void WriteIoLog(const std::string& message);

// Appends a line for `message` to the log `log_name`: a name relative to the
// program directory, or a path with ":"; ".log" is added to a path that has
// no "." anywhere.
void WriteLog(const std::string& log_name, const std::string& message);

// Appends `line` and CR LF to the file at `path` (resolved by the
// interface-file rules), creating the file when absent.
void AppendLine(const std::string& path, const std::string& line);

// While a Batch lives, the lines appended to a log are gathered in memory
// and written in pieces of up to 32 KiB, each after its own look at the path:
// a loop that logs a line a step (a listing) then costs a look and a write a
// piece instead of a line. The batch's first line is written at once, so a
// log that cannot be written stops the loop at its first step, as it would
// line by line. The order of the lines in every log stays as they were
// appended: a line for another log first writes what is gathered. A reader
// of a log calls Flush first to see every line written so far. Batches
// nest; the outermost one writes the rest and reports the failures of the
// inner ones.
class Batch {
 public:
  Batch();
  // Writes what is still gathered; a failure here is dropped, since the
  // batch ends by an exception then (Finish reports it otherwise).
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  // Writes what is gathered, reporting a failure as a line written at once
  // would, or else the first failure kept for the batch.
  void Finish();
};

// Writes the lines that a batch in progress has gathered, for a caller about
// to open a log for showing or to read one back: the file then holds every
// line written so far. A failure to write them is the batch's, reported by
// its Finish, not by this call. Outside a batch there is nothing to write.
void Flush();

// The three modules' log switches, owned here: each is turned on by its
// rotation at start; a module writes its log only while its switch is on.
struct Switches {
  bool IoLogEnabled = false;      // Database_IO.log, the databank store
  bool CfpLogEnabled = false;     // CFP_use.log, the interface files
  bool StatusLogEnabled = false;  // STATUS.log, the STATUS client
};
Switches& LogSwitches();

// Each run once at start, before anything else of its module: with keep on
// the log becomes its ".x" generation, with keep off it is deleted; then the
// module's log flag is turned on.
void RotateIoLog(bool keep);
void RotateCfpLog(bool keep);
void RotateStatusLog(bool keep);

}  // namespace Logs
