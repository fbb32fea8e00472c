#include "platform/WriterLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr double kRetrySeconds = 0.002;

struct Held {
  int fd = -1;
  int depth = 0;
};

// The locks this program holds, by lock file.
std::map<std::string, Held>& HeldLocks() {
  static std::map<std::string, Held> held;
  return held;
}


}  // namespace

std::string LockFileOf(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  return host_path.substr(0, slash + 1) + "." + Lower(host_path.substr(slash + 1)) + ".lock";
}

WriterLock::WriterLock(const std::string& path, const std::string& what,
                       const std::function<void()>& on_wait) {
  if (Trim(path).empty()) return;
  Host& host = CurrentHost();
  // The file itself at the end of its links: links to one file share its lock.
  std::string host_path = WithoutLinks(ToHost(path));
  std::string lock_path = LockFileOf(host_path);
  auto found = HeldLocks().find(lock_path);
  if (found != HeldLocks().end()) {
    ++found->second.depth;
    lock_path_ = lock_path;
    return;
  }
  // The lock file is as open to others as the file it guards.
  struct stat info;
  mode_t mode = host.Stat(host_path, &info) == 0 ? (info.st_mode & 0666) : 0666;
  int fd = host.Open(lock_path, O_RDWR | O_CREAT | O_NOFOLLOW, mode);
  if (fd == -EACCES || fd == -EPERM || fd == -EROFS || fd == -ENOENT) return;
  if (fd < 0) throw Error("lock", path, ReasonOf(-fd));
  Clock& clock = CurrentClock();
  double waited = 0;
  double next_message = 0;
  for (;;) {
    int result = host.Lock(fd);
    if (result == 0) break;
    if (result != -EAGAIN || waited >= kWaitSeconds) {
      host.Close(fd);
      throw Error("lock", path,
                  result == -EAGAIN ? what + " is locked by another program" : ReasonOf(-result));
    }
    if (waited >= next_message) {
      if (on_wait) on_wait();
      next_message += 1;
    }
    clock.Sleep(kRetrySeconds);
    waited += kRetrySeconds;
  }
  HeldLocks()[lock_path] = {fd, 1};
  lock_path_ = lock_path;
}

WriterLock::~WriterLock() {
  if (lock_path_.empty()) return;
  auto found = HeldLocks().find(lock_path_);
  if (--found->second.depth > 0) return;
  CurrentHost().Close(found->second.fd);
  HeldLocks().erase(found);
}

}  // namespace platform
