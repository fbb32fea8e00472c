#include "platform/LogFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <map>
#include <utility>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Paths.h"

namespace platform {

namespace {

struct HeldLog {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

constexpr size_t kMostHeld = 8;
constexpr size_t kMostGathered = 32 << 10;

std::map<std::string, HeldLog>& Held() {
  static std::map<std::string, HeldLog> held;
  return held;
}

void Forget(const std::string& path) {
  auto found = Held().find(path);
  if (found == Held().end()) return;
  CurrentHost().Close(found->second.fd);
  Held().erase(found);
}

void WriteToLog(const std::string& path, const std::string& text) {
  Host& host = CurrentHost();
  HostLook look = LookUp(path);
  auto found = Held().find(path);
  if (found != Held().end() && look.exists && look.info.st_dev == found->second.device &&
      look.info.st_ino == found->second.inode) {
    ssize_t written = host.Write(found->second.fd, text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size())) return;
    Forget(path);
    // A short write without an error is the host's sign of a full disk.
    int error = written < 0 ? static_cast<int>(-written) : ENOSPC;
    throw Error("write", path, ReasonOf(error), look.path, error);
  }
  Forget(path);
  {
    // The first line, and the first after a rotation, goes through an
    // ordinary open, which also makes the file and reports its failures.
    TextFile file(path, TextFile::Mode::kAppend);
    file.Write(text);
    file.Close();
  }
  int fd = host.Open(LookUp(path).path, O_WRONLY | O_APPEND, 0);
  if (fd < 0) return;
  struct stat info;
  if (host.StatOpen(fd, &info) < 0) {
    host.Close(fd);
    return;
  }
  if (Held().size() >= kMostHeld) Forget(Held().begin()->first);
  Held()[path] = {fd, info.st_dev, info.st_ino};
}

// The text gathered by the live batches: all of it for one log.
struct Gathered {
  int batches = 0;
  bool wrote_first = false;  // the batch's first line went straight to its log
  std::string path;
  std::string host_path;  // where the path pointed when gathering began
  std::string text;
  // The first failure to write gathered text that came up in a call that
  // the text was not its own (a line for another log, an open): the batch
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
  WriteToLog(gathered.path, text);
}

// The same for a call about something else, keeping a failure for the batch.
void WriteGatheredForTheBatch() {
  try {
    WriteGathered();
  } catch (const Error&) {
    Gathered& gathered = Gathering();
    if (!gathered.failure) gathered.failure = std::current_exception();
  }
}

// For the ends that cannot report a failure: a batch ended by an exception,
// and a program that exits inside a batch (from a listing's callback). The
// latter is registered when text is first gathered, after everything that
// writing it uses has been made, so it runs before that is destroyed.
void WriteGatheredQuietly() {
  try {
    WriteGathered();
  } catch (...) {
  }
}

}  // namespace

void AppendToLog(const std::string& path, const std::string& text) {
  Gathered& gathered = Gathering();
  if (!gathered.text.empty() && gathered.path != path) WriteGatheredForTheBatch();
  // Outside a batch every line is written at once; so is a batch's first,
  // which makes the log and finds out at once whether it can be written.
  if (gathered.batches == 0 || !gathered.wrote_first) {
    gathered.wrote_first = gathered.batches > 0;
    WriteToLog(path, text);
    return;
  }
  if (gathered.text.empty()) {
    gathered.path = path;
    gathered.host_path = LookUp(path).path;
    Held();
    static const bool registered = std::atexit(WriteGatheredQuietly) == 0;
    (void)registered;
  }
  gathered.text += text;
  if (gathered.text.size() >= kMostGathered) WriteGathered();
}

LogBatch::LogBatch() {
  Gathered& gathered = Gathering();
  if (gathered.batches++ == 0) {
    gathered.wrote_first = false;
    gathered.failure = nullptr;
  }
}

LogBatch::~LogBatch() {
  if (--Gathering().batches == 0) WriteGatheredQuietly();
}

void LogBatch::Finish() {
  Gathered& gathered = Gathering();
  if (gathered.batches != 1) return;
  WriteGathered();
  if (std::exception_ptr failure = std::exchange(gathered.failure, nullptr)) std::rethrow_exception(failure);
}

void WriteGatheredLogFor(const std::string& host_path) {
  const Gathered& gathered = Gathering();
  if (!gathered.text.empty() && gathered.host_path == host_path) WriteGatheredForTheBatch();
}

}  // namespace platform
