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
