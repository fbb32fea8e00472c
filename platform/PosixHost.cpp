/*
 * Carries out each Host call with the matching POSIX call, turning a failure into a negative
 * errno. Stat-like calls convert struct stat into FileFacts, and reads, writes and truncation are
 * retried on EINTR. CurrentHost returns the host set by InstallHost, or the one Posix object from
 * SystemHost; a wrapping host can still reach the real calls through SystemHost.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/Host.h"

namespace platform {

namespace {

// errno must be read straight after the failing call, before anything else can change it.
int Result(int value) { return value < 0 ? -errno : value; }

int OpenFlagsOf(OpenFlags flags) {
  // O_RDWR only when every bit of kOpenReadWrite is set; the write bit alone gives O_WRONLY, and
  // neither gives O_RDONLY.
  int posix = (flags & kOpenReadWrite) == kOpenReadWrite ? O_RDWR
              : (flags & kOpenWrite) != 0                ? O_WRONLY
                                                         : O_RDONLY;
  if ((flags & kOpenCreate) != 0) posix |= O_CREAT;
  if ((flags & kOpenExclusive) != 0) posix |= O_EXCL;
  if ((flags & kOpenTruncate) != 0) posix |= O_TRUNC;
  if ((flags & kOpenAppend) != 0) posix |= O_APPEND;
  if ((flags & kOpenNoFollow) != 0) posix |= O_NOFOLLOW;
  if ((flags & kOpenNoWait) != 0) posix |= O_NONBLOCK;
  if ((flags & kOpenFolder) != 0) posix |= O_DIRECTORY;
  return posix;
}

// Any type not matched here, such as one a file system adds, becomes kOther.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

int64_t Nanoseconds(const timespec& time) {
  // The cast comes before the multiply, so the product is 64-bit: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The facts from a stat call's `result` (filled in `info` when it is 0).
int Facts(int result, const struct stat& info, FileFacts* facts) {
  // errno still holds the stat call's error, since nothing runs in between.
  if (result < 0) return -errno;
  facts->kind = KindOf(info.st_mode);
  facts->size = static_cast<int64_t>(info.st_size);
  facts->modified_ns = Nanoseconds(info.st_mtim);
  facts->changed_ns = Nanoseconds(info.st_ctim);
  facts->device = static_cast<uint64_t>(info.st_dev);
  facts->inode = static_cast<uint64_t>(info.st_ino);
  facts->links = static_cast<uint64_t>(info.st_nlink);
  facts->owner = static_cast<uint32_t>(info.st_uid);
  facts->group = static_cast<uint32_t>(info.st_gid);
  // Keeps permissions plus setuid, setgid and sticky; the type bits are carried by kind instead.
  facts->mode = static_cast<uint32_t>(info.st_mode & 07777);
  return 0;
}

class Posix final : public Host {
 public:
  int Open(const std::string& path, OpenFlags flags, uint32_t mode) override {
    // O_CLOEXEC is always added, so no descriptor passes to a program started by exec.
    return Result(::open(path.c_str(), OpenFlagsOf(flags) | O_CLOEXEC, static_cast<mode_t>(mode)));
  }
  int64_t Read(int fd, char* buffer, size_t size) override {
    // A short count is returned as it is; callers loop for the rest.
    return Retrying([&] { return ::read(fd, buffer, size); });
  }
  int64_t Write(int fd, const char* buffer, size_t size) override {
    return Retrying([&] { return ::write(fd, buffer, size); });
  }
  int64_t ReadAt(int fd, char* buffer, size_t size, int64_t offset) override {
    return Retrying([&] { return ::pread(fd, buffer, size, offset); });
  }
  int64_t WriteAt(int fd, const char* buffer, size_t size, int64_t offset) override {
    return Retrying([&] { return ::pwrite(fd, buffer, size, offset); });
  }
  int64_t Seek(int fd, int64_t offset) override {
    off_t result = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
    // Offsets always count from the file's start.
    return result < 0 ? -errno : result;
  }
  // What a reader needs after a crash: the data and the length, and for a
  // folder its entries. Times alone are left to the file system's own pace.
  int Sync(int fd) override { return Result(::fdatasync(fd)); }
  int Close(int fd) override { return Result(::close(fd)); }
  int Stat(const std::string& path, FileFacts* facts) override {
    struct stat info;
    return Facts(::stat(path.c_str(), &info), info, facts);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Result(::rename(from.c_str(), to.c_str()));
  }
  int Remove(const std::string& path) override { return Result(::unlink(path.c_str())); }
  // The process umask narrows 0777.
  int MakeFolder(const std::string& path) override { return Result(::mkdir(path.c_str(), 0777)); }
  int List(const std::string& folder, std::vector<std::string>* names) override {
    // names is cleared only once the folder opens, so a failed call leaves it untouched. Entries
    // come in readdir order, unsorted.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return -errno;
    names->clear();
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(std::move(name));
    }
    ::closedir(dir);
    return 0;
  }
  int StatOpen(int fd, FileFacts* facts) override {
    struct stat info;
    return Facts(::fstat(fd, &info), info, facts);
  }
  int Truncate(int fd, int64_t length) override {
    // ftruncate returns int; widening it to ssize_t lets it share Retrying.
    return static_cast<int>(
        Retrying([&] { return static_cast<ssize_t>(::ftruncate(fd, static_cast<off_t>(length))); }));
  }
  int ChangeMode(int fd, uint32_t mode) override { return Result(::fchmod(fd, static_cast<mode_t>(mode))); }
  int ChangeOwner(int fd, uint32_t owner, uint32_t group) override {
    // kKeepOwner becomes -1, which fchown takes as leaving that id unchanged.
    return Result(::fchown(fd, owner == kKeepOwner ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner),
                           group == kKeepOwner ? static_cast<gid_t>(-1) : static_cast<gid_t>(group)));
  }
  int Link(const std::string& from, const std::string& to) override {
    return Result(::link(from.c_str(), to.c_str()));
  }
  int RealPath(const std::string& path, std::string* real) override {
    // realpath requires a buffer of at least PATH_MAX bytes.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return -errno;
    *real = resolved;
    return 0;
  }
  int Lock(int fd) override {
    // Locks of an open file description: they do not vanish when another
    // descriptor of the same file is closed, and they exclude other open
    // descriptions within one process too. Network file systems carry them
    // as record locks to the server.
    struct flock region {};
    // Zeroed l_start and l_len lock the whole file, including bytes past its end.
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    int result = ::fcntl(fd, F_OFD_SETLK, &region);
    // F_OFD_SETLK does not wait; a lock held elsewhere may come back as EACCES or EAGAIN, and both
    // become -EAGAIN so callers test one code.
    if (result < 0) return errno == EACCES ? -EAGAIN : -errno;
    return 0;
  }
  int StatLink(const std::string& path, FileFacts* facts) override {
    struct stat info;
    return Facts(::lstat(path.c_str(), &info), info, facts);
  }
  int FileSystemType(const std::string& path, long* type) override {
    struct statfs facts {};
    if (::statfs(path.c_str(), &facts) < 0) return -errno;
    *type = static_cast<long>(facts.f_type);
    return 0;
  }
  int64_t WallClockNs() override {
    timespec now;
    // Wall time can jump when the clock is set.
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
  }
  // The effective user id, the one the kernel checks for access.
  uint32_t User() override { return static_cast<uint32_t>(::geteuid()); }

 private:
  template <typename Call>
  static int64_t Retrying(Call call) {
    ssize_t result;
    do {
      // errno is tested straight after each call, before another can reset it.
      result = call();
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
  }
};

// Null until InstallHost is called; CurrentHost then uses this host instead of SystemHost.
Host* installed = nullptr;

}  // namespace

Host& SystemHost() {
  // A function-local static is built on first use, and its construction is thread-safe.
  static Posix host;
  return host;
}

Host& CurrentHost() { return installed != nullptr ? *installed : SystemHost(); }

// The caller keeps ownership, and the host must outlive its use; nullptr goes back to SystemHost.
void InstallHost(Host* host) { installed = host; }

}  // namespace platform
