#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/Host.h"

namespace platform {

namespace {

int Result(int value) { return value < 0 ? -errno : value; }

class Posix final : public Host {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    return Result(::open(path.c_str(), flags | O_CLOEXEC, mode));
  }
  ssize_t Read(int fd, char* buffer, size_t size) override {
    return Retrying([&] { return ::read(fd, buffer, size); });
  }
  ssize_t Write(int fd, const char* buffer, size_t size) override {
    return Retrying([&] { return ::write(fd, buffer, size); });
  }
  ssize_t ReadAt(int fd, char* buffer, size_t size, off_t offset) override {
    return Retrying([&] { return ::pread(fd, buffer, size, offset); });
  }
  ssize_t WriteAt(int fd, const char* buffer, size_t size, off_t offset) override {
    return Retrying([&] { return ::pwrite(fd, buffer, size, offset); });
  }
  off_t Seek(int fd, off_t offset) override {
    off_t result = ::lseek(fd, offset, SEEK_SET);
    return result < 0 ? -errno : result;
  }
  // What a reader needs after a crash: the data and the length, and for a
  // folder its entries. Times alone are left to the file system's own pace.
  int Sync(int fd) override { return Result(::fdatasync(fd)); }
  int Close(int fd) override { return Result(::close(fd)); }
  int Stat(const std::string& path, struct stat* info) override { return Result(::stat(path.c_str(), info)); }
  int Rename(const std::string& from, const std::string& to) override {
    return Result(::rename(from.c_str(), to.c_str()));
  }
  int Remove(const std::string& path) override { return Result(::unlink(path.c_str())); }
  int MakeFolder(const std::string& path) override { return Result(::mkdir(path.c_str(), 0777)); }
  int List(const std::string& folder, std::vector<std::string>* names) override {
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
  int StatOpen(int fd, struct stat* info) override { return Result(::fstat(fd, info)); }
  int Truncate(int fd, off_t length) override {
    return static_cast<int>(Retrying([&] { return static_cast<ssize_t>(::ftruncate(fd, length)); }));
  }
  int ChangeMode(int fd, mode_t mode) override { return Result(::fchmod(fd, mode)); }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override { return Result(::fchown(fd, owner, group)); }
  int Link(const std::string& from, const std::string& to) override {
    return Result(::link(from.c_str(), to.c_str()));
  }
  int RealPath(const std::string& path, std::string* real) override {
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
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    int result = ::fcntl(fd, F_OFD_SETLK, &region);
    if (result < 0) return errno == EACCES ? -EAGAIN : -errno;
    return 0;
  }
  int StatLink(const std::string& path, struct stat* info) override {
    return Result(::lstat(path.c_str(), info));
  }
  int FileSystemType(const std::string& path, long* type) override {
    struct statfs facts {};
    if (::statfs(path.c_str(), &facts) < 0) return -errno;
    *type = static_cast<long>(facts.f_type);
    return 0;
  }
  int64_t WallClockNs() override {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

 private:
  template <typename Call>
  static ssize_t Retrying(Call call) {
    ssize_t result;
    do {
      result = call();
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
  }
};

Host* installed = nullptr;

}  // namespace

Host& PosixHost() {
  static Posix host;
  return host;
}

Host& CurrentHost() { return installed != nullptr ? *installed : PosixHost(); }

void InstallHost(Host* host) { installed = host; }

}  // namespace platform
