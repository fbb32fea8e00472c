#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The operations of the host's file layer that the system uses, on host paths.
// Each returns 0 (or a count, or a descriptor) on success and -errno on
// failure, so that the caller can raise one error naming the Windows path.
// Tests install a fault-injecting host (FaultHost) in place of the real one.
class Host {
 public:
  virtual ~Host() = default;

  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, char* buffer, size_t size) = 0;
  virtual ssize_t Write(int fd, const char* buffer, size_t size) = 0;
  virtual ssize_t ReadAt(int fd, char* buffer, size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const char* buffer, size_t size, off_t offset) = 0;
  virtual off_t Seek(int fd, off_t offset) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Stat(const std::string& path, struct stat* info) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  virtual int MakeFolder(const std::string& path) = 0;
  virtual int List(const std::string& folder, std::vector<std::string>* names) = 0;

  // What the safe rewrites and the writers' lock need.
  virtual int StatOpen(int fd, struct stat* info) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  // A second name for an existing file; -EEXIST when `to` is taken.
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // The path with every symbolic link resolved (the file must exist).
  virtual int RealPath(const std::string& path, std::string* real) = 0;
  // An exclusive record lock on the whole file, held by this open file until
  // it is closed; -EAGAIN at once when another holds it.
  virtual int Lock(int fd) = 0;

  // What sharing a folder with other users and machines needs.
  // Describes the path itself: a symbolic link is described, never followed.
  virtual int StatLink(const std::string& path, struct stat* info) = 0;
  // The kind of file system that holds `path` (statfs's f_type).
  virtual int FileSystemType(const std::string& path, long* type) = 0;
  // The wall clock in nanoseconds since 1970: the clock that file times are
  // compared with.
  virtual int64_t WallClockNs() = 0;
};

// The host in use; the real POSIX host unless a test installed another.
Host& CurrentHost();

// Installs `host` (not owned) for all later calls; nullptr restores the real one.
void InstallHost(Host* host);

// The real host, for hosts that wrap it.
Host& PosixHost();

}  // namespace platform
