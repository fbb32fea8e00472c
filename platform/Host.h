#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileFacts.h"

namespace platform {

// The operations of the host's file layer that the system uses, on host paths.
// Each returns 0 (or a count, or a descriptor) on success and minus an error
// number on failure (errno's numbers, on every host: ENOENT, EACCES, ...), so
// that the caller can raise one error naming the Windows path. A descriptor
// is the host's number for an open file, valid until Close.
// Tests install a fault-injecting host (FaultHost) in place of the real one.
class Host {
 public:
  virtual ~Host() = default;

  virtual int Open(const std::string& path, OpenFlags flags, uint32_t mode) = 0;
  virtual int64_t Read(int fd, char* buffer, size_t size) = 0;
  virtual int64_t Write(int fd, const char* buffer, size_t size) = 0;
  virtual int64_t ReadAt(int fd, char* buffer, size_t size, int64_t offset) = 0;
  virtual int64_t WriteAt(int fd, const char* buffer, size_t size, int64_t offset) = 0;
  virtual int64_t Seek(int fd, int64_t offset) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Stat(const std::string& path, FileFacts* info) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  virtual int MakeFolder(const std::string& path) = 0;
  virtual int List(const std::string& folder, std::vector<std::string>* names) = 0;

  // What the safe rewrites and the writers' lock need.
  virtual int StatOpen(int fd, FileFacts* info) = 0;
  virtual int Truncate(int fd, int64_t length) = 0;
  virtual int ChangeMode(int fd, uint32_t mode) = 0;
  // kKeepOwner for an owner or group leaves it as it is.
  virtual int ChangeOwner(int fd, uint32_t owner, uint32_t group) = 0;
  // A second name for an existing file; -EEXIST when `to` is taken.
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // The path with every symbolic link resolved (the file must exist).
  virtual int RealPath(const std::string& path, std::string* real) = 0;
  // An exclusive record lock on the whole file, held by this open file until
  // it is closed; -EAGAIN at once when another holds it.
  virtual int Lock(int fd) = 0;

  // What sharing a folder with other users and machines needs.
  // Describes the path itself: a symbolic link is described, never followed.
  virtual int StatLink(const std::string& path, FileFacts* info) = 0;
  // The kind of file system that holds `path` (statfs's f_type).
  virtual int FileSystemType(const std::string& path, long* type) = 0;
  // The wall clock in nanoseconds since 1970: the clock that file times are
  // compared with.
  virtual int64_t WallClockNs() = 0;
  // The user this program runs as, as FileFacts::owner names users.
  virtual uint32_t User() = 0;
};

// The host in use; the real host unless a test installed another.
Host& CurrentHost();

// Installs `host` (not owned) for all later calls; nullptr restores the real one.
void InstallHost(Host* host);

// The real host, for hosts that wrap it: the POSIX host (PosixHost.cpp) or
// the Windows host (WinHost.cpp), whichever the build is for.
Host& SystemHost();

}  // namespace platform
