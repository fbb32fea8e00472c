#pragma once

#include <functional>
#include <string>

namespace platform {

// The lock that the writers of this system take on a shared file (a databank
// or a queue) for the whole of one write: an exclusive record lock on a
// hidden file beside it, "." + the file's name in lower case + ".lock". The
// lock file is never deleted, so every writer locks the same file; readers
// take no lock. Locks nest within the program: an operation that writes
// through another keeps the one lock. Where no lock file can be made (a
// folder the user may not write, or one that does not exist) the write goes
// on unlocked and fails or succeeds as it would have.
class WriterLock {
 public:
  // Waits for the lock of the file at Windows path `path`, trying every few
  // milliseconds; `on_wait` runs at the first try that finds it taken and
  // then about once a second. After kWaitSeconds it gives up with an error
  // that says `what` ("databank", "queue") is locked and names the path.
  WriterLock(const std::string& path, const std::string& what, const std::function<void()>& on_wait);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  // Long enough for a queue of writers each rewriting a large file.
  static constexpr double kWaitSeconds = 60;

 private:
  std::string lock_path_;  // empty: nothing held
};

// The host path of the lock file of the file at host path `host_path`.
std::string LockFileOf(const std::string& host_path);

}  // namespace platform
