#include "logs/Logs.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "interface/File.h"
#include "platform/Environment.h"
#include "platform/Error.h"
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

constexpr size_t kMostGathered = 32 << 10;

// The text gathered by the live batches: all of it for one log.
struct Gathered {
  int batches = 0;
  bool wrote_first = false;  // the batch's first line went straight to its log
  std::string path;
  std::string text;
  // The first failure to write gathered text that came up in a call that
  // the text was not its own (a line for another log, a flush): the batch
  // reports it, not that call.
  std::exception_ptr failure;
};

Gathered& Gathering() {
  static Gathered gathered;
  return gathered;
}

// Writes the gathered text, which is gone from memory whether or not the
// write succeeds: a failing log loses those lines once, as it would line by
// line, and the next ones try again.
void WriteGathered() {
  Gathered& gathered = Gathering();
  if (gathered.text.empty()) return;
  std::string text;
  text.swap(gathered.text);
  platform::AppendToLog(gathered.path, text);
}

// The same for a call about something else, keeping a failure for the batch.
void WriteGatheredForTheBatch() {
  try {
    WriteGathered();
  } catch (const platform::Error&) {
    Gathered& gathered = Gathering();
    if (!gathered.failure) gathered.failure = std::current_exception();
  }
}

// For the ends that cannot report a failure: a batch ended by an exception,
// and a program that exits inside a batch (from a listing's callback). The
// latter is registered when text is first gathered, after the batch's first
// line went through the log writer, which made what writing uses: so it runs
// before that is destroyed.
void WriteGatheredQuietly() {
  try {
    WriteGathered();
  } catch (...) {
  }
}

void AppendRaw(const std::string& path, const std::string& line) {
  Gathered& gathered = Gathering();
  if (!gathered.text.empty() && gathered.path != path) WriteGatheredForTheBatch();
  // Outside a batch every line is written at once; so is a batch's first,
  // which makes the log and finds out at once whether it can be written.
  if (gathered.batches == 0 || !gathered.wrote_first) {
    gathered.wrote_first = gathered.batches > 0;
    platform::AppendToLog(path, line + "\r\n");
    return;
  }
  if (gathered.text.empty()) {
    gathered.path = path;
    static const bool registered = std::atexit(WriteGatheredQuietly) == 0;
    (void)registered;
  }
  gathered.text.append(line).append("\r\n");
  if (gathered.text.size() >= kMostGathered) WriteGathered();
}

}  // namespace

Batch::Batch() {
  Gathered& gathered = Gathering();
  if (gathered.batches++ == 0) {
    gathered.wrote_first = false;
    gathered.failure = nullptr;
  }
}

Batch::~Batch() {
  if (--Gathering().batches == 0) WriteGatheredQuietly();
}

void Batch::Finish() {
  Gathered& gathered = Gathering();
  if (gathered.batches != 1) return;
  WriteGathered();
  if (std::exception_ptr failure = std::exchange(gathered.failure, nullptr)) std::rethrow_exception(failure);
}

void Flush() { WriteGatheredForTheBatch(); }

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
