#include "logs/Logs.h"

#include <optional>

#include "interface/File.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/LogFile.h"
#include "platform/Text.h"

namespace Logs {

namespace {

void Rotate(const std::string& log_path, bool keep) {
  std::string previous = log_path + ".x";
  if (keep) {
    if (platform::FileExists(previous)) platform::DeleteFile(previous);
    if (platform::FileExists(log_path)) platform::MoveFile(log_path, previous);
  } else if (platform::FileExists(log_path)) {
    platform::DeleteFile(log_path);
  }
}

void AppendRaw(const std::string& path, const std::string& line) {
  platform::AppendToLog(path, line + "\r\n");
}

}  // namespace

Switches& LogSwitches() {
  static Switches switches;
  return switches;
}

std::string LogLine(const platform::Moment& moment, const std::string& message) {
  // Lines come many a second (a listing logs one a line), and the clock's
  // counter moves in steps of a millisecond and more: most lines share the
  // time text of the line before, which is kept.
  static std::optional<platform::Moment> last;
  static std::string time_text;
  if (moment != last) {
    time_text = platform::DateTimeText(moment, platform::FractionText(moment.seconds_since_midnight));
    last = moment;
  }
  std::string line;
  line.reserve(time_text.size() + 2 + message.size());
  return line.append(time_text).append("| ").append(message);
}

void WriteIoLog(const std::string& message) {
  std::string line = LogLine(platform::CurrentClock().Now(), message);
  AppendRaw(platform::ProgramDirectory() + "\\Database_IO.log", line);
}

void WriteLog(const std::string& log_name, const std::string& message) {
  std::string path = log_name;
  if (path.find(':') == std::string::npos) path = platform::ProgramDirectory() + "\\" + path;
  if (path.find('.') == std::string::npos) path += ".log";
  AppendLine(path, LogLine(platform::CurrentClock().Now(), message));
}

void AppendLine(const std::string& path, const std::string& line) {
  AppendRaw(File::ResolveFilePath(path), line);
}

void RotateIoLog(bool keep) {
  Rotate(platform::ProgramDirectory() + "\\Database_IO.log", keep);
  LogSwitches().IoLogEnabled = true;
}

void RotateCfpLog(bool keep) {
  Rotate(platform::ProgramDirectory() + "\\CFP_use.log", keep);
  LogSwitches().CfpLogEnabled = true;
}

void RotateStatusLog(bool keep) {
  Rotate(platform::ProgramDirectory() + "\\" + "STATUS.log", keep);
  LogSwitches().StatusLogEnabled = true;
}

}  // namespace Logs
