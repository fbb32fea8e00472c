#pragma once

#include <string>

namespace platform {

// Tells of changes to one file: written, made, renamed over or away, removed.
// It watches the folder that holds the file (inotify; ReadDirectoryChangesW
// on Windows), so a file that a
// writer replaces by a rename stays watched, and so does a file that does
// not exist yet. Changes to other names in the folder (lock and swap files)
// are passed over.
class FileWatch {
 public:
  // `path` is a Windows path; its folder must exist. Raises platform::Error.
  explicit FileWatch(const std::string& path);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Waits up to `timeout_ms` milliseconds (-1: without end) for changes of
  // the file and takes all that are there. Returns true when there was one;
  // false at the timeout, and at once when the program was interrupted
  // (CatchInterrupts).
  bool Wait(int timeout_ms);

 private:
#ifdef _WIN32
  struct Watching;  // the folder's handle and the read of its changes under way
  Watching* watching_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::string name_;  // the file's name in the folder, as the host has it
};

// From now on SIGINT and SIGTERM end the waits of FileWatch instead of the
// program, which then ends in its own time; Interrupted() tells it to.
void CatchInterrupts();
bool Interrupted();

}  // namespace platform
