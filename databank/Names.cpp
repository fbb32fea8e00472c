/*
 * Holds the process-wide store state and I/O logging, resolves databank names to paths, and splits
 * "key = value" lines into trimmed key and value.
 */
#include "databank/private/State.h"
#include "logs/Logs.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

// Function-local static: built on first call and shared by every caller.
StoreState& State() {
  static StoreState state;
  return state;
}

void LogIo(const std::string& message) {
  if (IoLogOn()) Logs::WriteIoLog(message);
}

bool IoLogOn() { return Logs::LogSwitches().IoLogEnabled; }

// Serial 0 logs as empty text.
std::string SerialText(int serial) { return serial == 0 ? "" : std::to_string(serial); }

std::string ResolveDatabank(const std::string& name) {
  StoreState& state = State();
  if (!state.CachesOff && name == state.LastDatabankName) return state.LastDatabankPath;
  // Access is initialised while tempdir is still empty, except while Initialising is set.
  if (state.tempdir.empty() && !state.Initialising) InitDatabankAccess();
  std::string path =
      !state.runpath.empty() && name.find(':') == std::string::npos ? state.runpath + "\\" + name : name;
  // A path beginning with '\' is placed under tempdir.
  if (!path.empty() && path[0] == '\\') path = state.tempdir + path;
  if (!state.CachesOff) state.LastDatabankName = name;
  state.LastDatabankPath = path;
  return path;
}

std::string_view KeyViewOfLine(std::string_view line) {
  return platform::TrimmedView(line.substr(0, line.find('=')));
}

std::string KeyOfLine(const std::string& line) { return std::string(KeyViewOfLine(line)); }

// Split at the first '=', so "a=b=c" gives "b=c"; a line without '=' is all value.
std::string_view ValueViewOfLine(std::string_view line) {
  size_t equals = line.find('=');
  return platform::TrimmedView(equals == std::string_view::npos ? line : line.substr(equals + 1));
}

std::string ValueOfLine(const std::string& line) { return std::string(ValueViewOfLine(line)); }

std::string NextNumberedFileName(std::string& folder) {
  // The caller's folder string gets the trailing backslash too.
  if (!platform::EndsWith(folder, "\\")) folder += "\\";
  for (long n = 1;; ++n) {
    std::string path = folder + std::to_string(n);
    if (!platform::FileExists(path)) return path;
  }
}

}  // namespace Data
