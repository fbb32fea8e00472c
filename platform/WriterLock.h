#pragma once

#include <functional>
#include <string>

namespace platform {

// The lock that the writers of this system take on a shared file (a databank
// or a queue) for the whole of one write: an exclusive record lock on a
// hidden file beside it, "." + the file's name in lower case + ".lock". The
// lock file is never deleted, so every writer locks the same file; readers
// take no lock. Locks nest within the program: an operation that writes
// through another keeps the one lock.
//
// The lock file is as open to others as the file it guards: it takes the
// file's permission bits and group exactly (not as the user's umask would
// have them), so every user who may write the file may lock it; a lock file
// of the user's own whose bits fell behind the file's is given them. A
// writer never writes unlocked because of the lock file: one that cannot be
// opened (no right to it, a link, a folder, anything but a regular file) is
// an error that names it and says why. Only where no lock file can be made
// at all (a folder the user may not write, a read-only file system) does the
// write go on unlocked, and then says so (`warning`, platform::Warn); so
// does a lock on a file system that keeps it from other machines
// (platform::LockLimit).
class WriterLock {
 public:
  // Waits for the lock of the file at Windows path `path`, trying every few
  // milliseconds; `on_wait` runs at the first try that finds it taken and
  // then about once a second. After kWaitSeconds, as the clock's elapsed
  // time counts them, it gives up with an error that says `what`
  // ("databank", "queue") is locked and names the path.
  WriterLock(const std::string& path, const std::string& what, const std::function<void()>& on_wait);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  // Why this write is less safe than usual ("" when it is not): it goes on
  // without the lock, or the lock does not reach other machines. Also told
  // through platform::Warn.
  const std::string& warning() const { return warning_; }

  // How many names (hard links) the file had once the lock was held; 0 for
  // a file that does not exist. A writer through another name takes another
  // lock file, so this lock does not keep it out: the caller warns
  // (OtherNamesWarning) where a name is not one of its own making.
  long names() const { return names_; }

  // Long enough for a queue of writers each rewriting a large file.
  static constexpr double kWaitSeconds = 60;

 private:
  std::string lock_path_;  // empty: nothing held
  std::string warning_;
  long names_ = 0;
};

// The warning for a write of the file at Windows path `path` that has
// `others` other names (hard links) than the one written through.
std::string OtherNamesWarning(const std::string& path, long others);

// The host path of the lock file of the file at host path `host_path`.
std::string LockFileOf(const std::string& host_path);

}  // namespace platform
