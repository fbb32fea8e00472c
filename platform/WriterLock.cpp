#include "platform/WriterLock.h"

#include <cerrno>
#include <map>
#include <optional>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/Host.h"
#include "platform/LockReach.h"
#include "platform/Paths.h"
#include "platform/Rewrite.h"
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

std::string FolderOf(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

// `error_number`: the host's, where a host call failed.
[[noreturn]] void RefuseLockFile(const std::string& lock_path, const std::string& reason, int error_number) {
  throw Error("lock", ToWindows(lock_path), reason, lock_path, error_number);
}

// Gives a lock file of the user's own the permission bits and group of the
// file it guards; as far as the host lets this user.
void MatchFile(int fd, const FileFacts& lock, const FileFacts* file) {
  Host& host = CurrentHost();
  uint32_t wanted = file != nullptr ? file->mode & 0666 : lock.mode & 0666;
  if (lock.owner != host.User()) return;
  if (file != nullptr && lock.group != file->group) host.ChangeOwner(fd, kKeepOwner, file->group);
  if (lock.mode != wanted) host.ChangeMode(fd, wanted);
}

// Opens the lock file at `lock_path`, made where it is missing, and tells its
// device. Returns no descriptor where no lock file can be made (the reason in
// `unmade`); raises for one that stands there but cannot serve.
std::optional<int> OpenLockFile(const std::string& path, const std::string& lock_path, const FileFacts* file,
                                std::string* unmade, uint64_t* device) {
  Host& host = CurrentHost();
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Never through a link, and without blocking on a FIFO planted there.
    int fd = host.Open(lock_path, kOpenReadWrite | kOpenNoFollow | kOpenNoWait, 0);
    if (fd >= 0) {
      FileFacts lock;
      int result = host.StatOpen(fd, &lock);
      if (result < 0 || !lock.IsRegular()) {
        host.Close(fd);
        RefuseLockFile(lock_path, result < 0 ? ReasonOf(-result) : "the lock file is not a regular file",
                       result < 0 ? -result : 0);
      }
      MatchFile(fd, lock, file);
      *device = lock.device;
      return fd;
    }
    if (fd == -ELOOP)
      RefuseLockFile(lock_path, "the lock file is a symbolic link, which is never followed", ELOOP);
    if (fd == -EISDIR) RefuseLockFile(lock_path, "the lock file is a folder", EISDIR);
    if (fd == -EACCES || fd == -EPERM) {
      // Say first that the file itself may not be written, where that is so.
      if (file != nullptr) CheckWritable(path);
      RefuseLockFile(lock_path, ReasonOf(-fd) + ": the lock file cannot be opened for writing", -fd);
    }
    if (fd != -ENOENT) RefuseLockFile(lock_path, ReasonOf(-fd), -fd);
    uint32_t mode = file != nullptr ? file->mode & 0666 : 0666;
    fd = host.Open(lock_path, kOpenReadWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow, mode);
    if (fd == -EEXIST) continue;  // made by another writer meanwhile
    if (fd == -EACCES || fd == -EPERM || fd == -EROFS) {
      *unmade = "no lock file can be made in the folder " + ToWindows(FolderOf(lock_path)) + " (" +
                ReasonOf(-fd) + "): writing " + path + " without the writers' lock";
      return std::nullopt;
    }
    if (fd == -ENOENT || fd == -ENOTDIR) return std::nullopt;  // no folder: the write itself fails
    if (fd < 0) RefuseLockFile(lock_path, ReasonOf(-fd), -fd);
    // The user's umask must not make the lock file less open than the file;
    // that of a file yet to be made is the umask's, as the file's will be.
    FileFacts lock;
    if (host.StatOpen(fd, &lock) == 0) {
      *device = lock.device;
      if (file != nullptr && lock.group != file->group) host.ChangeOwner(fd, kKeepOwner, file->group);
      if (file != nullptr) host.ChangeMode(fd, mode);
    }
    return fd;
  }
  RefuseLockFile(lock_path, "the lock file keeps vanishing", ENOENT);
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
  FileFacts file;
  bool exists = host.Stat(host_path, &file) == 0;
  // Nothing is made beside a device node, a FIFO or a folder, and nothing is
  // written to one: writers change regular files only.
  if (exists && !file.IsRegular()) throw Error("write", path, NotRegularReason(file.kind), host_path);
  uint64_t device = 0;
  std::optional<int> fd = OpenLockFile(path, lock_path, exists ? &file : nullptr, &warning_, &device);
  if (!fd) {
    if (!warning_.empty()) Warn(warning_);
    return;
  }
  Clock& clock = CurrentClock();
  double start = clock.Elapsed();
  double next_message = 0;
  for (;;) {
    int result = host.Lock(*fd);
    if (result == 0) break;
    double waited = clock.Elapsed() - start;
    if (result != -EAGAIN || waited >= kWaitSeconds) {
      host.Close(*fd);
      throw Error("lock", path,
                  result == -EAGAIN ? what + " is locked by another program" : ReasonOf(-result), host_path,
                  -result);
    }
    if (waited >= next_message) {
      if (on_wait) on_wait();
      next_message += 1;
    }
    clock.Sleep(kRetrySeconds);
  }
  HeldLocks()[lock_path] = {*fd, 1};
  lock_path_ = lock_path;
  warning_ = LockLimit(FolderOf(host_path), device);
  if (!warning_.empty()) Warn(warning_);
  if (host.Stat(host_path, &file) == 0 && file.IsRegular()) names_ = static_cast<long>(file.links);
}

std::string OtherNamesWarning(const std::string& path, long others) {
  return path + " has " + std::to_string(others) + (others == 1 ? " other name" : " other names") +
         " (a hard link): a writer through another name takes another lock, so writes made through both "
         "can be lost";
}

WriterLock::~WriterLock() {
  if (lock_path_.empty()) return;
  auto found = HeldLocks().find(lock_path_);
  if (--found->second.depth > 0) return;
  CurrentHost().Close(found->second.fd);
  HeldLocks().erase(found);
}

}  // namespace platform
