#include "platform/PowerLoss.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>

// The model's own looks at the disk (its record at the start and at a sync,
// the rebuilding at power back) are no calls of the system: they use the
// POSIX calls directly, and a failure of one is a failure of the test's
// machinery (std::runtime_error), not of the system under test.
namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error("power-loss model: " + what + ": " + std::strerror(errno) + ": " + path);
}

// All bytes of the file open as `fd` (through a descriptor of its own, since
// `fd` may be open for writing only, and its offset is the caller's).
std::string ReadAll(int fd, const std::string& shown) {
  std::string own = "/proc/self/fd/" + std::to_string(fd);
  int reader = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) Fail("reopen to read", shown);
  std::string data;
  char buffer[1 << 16];
  for (;;) {
    ssize_t count = ::read(reader, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(reader);
      Fail("read", shown);
    }
    if (count == 0) break;
    data.append(buffer, static_cast<size_t>(count));
  }
  ::close(reader);
  return data;
}

std::string ReadLinkAt(int folder_fd, const std::string& name) {
  char target[4096];
  ssize_t length = ::readlinkat(folder_fd, name.c_str(), target, sizeof target);
  if (length < 0) Fail("readlink", name);
  return std::string(target, static_cast<size_t>(length));
}

}  // namespace

PowerLossHost::PowerLossHost(const std::string& root, long crash_at) : root_(root), crash_at_(crash_at) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  // The start counts as durable: every folder's entries and every file's
  // data as they stand, recorded as a sync of each would record them.
  std::vector<std::string> folders{root_};
  while (!folders.empty()) {
    std::string folder = folders.back();
    folders.pop_back();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Fail("open folder", folder);
    Record(fd);
    struct stat info;
    ::fstat(fd, &info);
    if (folder == root_) root_id_ = IdOf(info);
    for (const auto& [name, id] : durable_[IdOf(info)].entries) {
      std::string path = folder + "/" + name;
      if (durable_[id].kind == Durable::kFolder) {
        folders.push_back(path);
      } else if (durable_[id].kind == Durable::kFile) {
        int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file < 0) Fail("open", path);
        Record(file);
        ::close(file);
      }
    }
    ::close(fd);
  }
}

bool PowerLossHost::Powered(const char* kind, const std::string& path) {
  if (cut_) return false;
  ++calls_;
  if (calls_ != crash_at_) return true;
  cut_ = true;
  cut_call_ = std::string(kind) + " " + path;
  // Reached while another exception unwinds (a destructor's cleanup), the
  // crash fails the call without a throw, which would end the program.
  if (std::uncaught_exceptions() > 0) return false;
  throw PowerCut{calls_, cut_call_};
}

long PowerLossHost::IdOf(const struct stat& info, const std::string& link_target) {
  auto found = ids_.find({info.st_dev, info.st_ino});
  if (found != ids_.end()) return found->second;
  long id = NewId(info);
  if (S_ISLNK(info.st_mode)) durable_[id].data = link_target;
  return id;
}

long PowerLossHost::NewId(const struct stat& info) {
  long id = next_id_++;
  ids_[{info.st_dev, info.st_ino}] = id;
  Durable& durable = durable_[id];
  durable.kind = S_ISDIR(info.st_mode)   ? Durable::kFolder
                 : S_ISLNK(info.st_mode) ? Durable::kSymlink
                                         : Durable::kFile;
  durable.mode = info.st_mode & 07777;
  return id;
}

std::map<std::string, long> PowerLossHost::EntriesOf(int folder_fd) {
  int own = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) Fail("open folder", "(descriptor " + std::to_string(folder_fd) + ")");
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    Fail("list folder", "(descriptor " + std::to_string(folder_fd) + ")");
  }
  std::map<std::string, long> entries;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) < 0) continue;  // gone meanwhile
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) {
      ::closedir(dir);
      errno = ENOTSUP;
      Fail("neither file, folder nor link", name);
    }
    entries[name] = IdOf(info, S_ISLNK(info.st_mode) ? ReadLinkAt(::dirfd(dir), name) : "");
  }
  ::closedir(dir);
  return entries;
}

void PowerLossHost::Record(int fd) {
  struct stat info;
  if (::fstat(fd, &info) < 0) return;
  if (S_ISREG(info.st_mode)) {
    Durable& durable = durable_[IdOf(info)];
    durable.data = ReadAll(fd, "(descriptor " + std::to_string(fd) + ")");
    durable.mode = info.st_mode & 07777;
  } else if (S_ISDIR(info.st_mode)) {
    long id = IdOf(info);
    std::map<std::string, long> entries = EntriesOf(fd);
    durable_[id].entries = std::move(entries);
  }
}

void PowerLossHost::RecordSynced(int fd) {
  // Only what the model knows: what stood below the root at the start, and
  // what was made since. Another file or folder (outside the root) is none
  // of its business.
  struct stat info;
  if (::fstat(fd, &info) < 0 || ids_.count({info.st_dev, info.st_ino}) == 0) return;
  Record(fd);
}

bool PowerLossHost::IsFolder(const std::string& path) const {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void PowerLossHost::Build(const std::string& path, long id, std::map<long, std::string>& built,
                          bool is_root) {
  const Durable& durable = durable_.at(id);
  switch (durable.kind) {
    case Durable::kFolder:
      if (!is_root && ::mkdir(path.c_str(), 0700) < 0) Fail("mkdir", path);
      for (const auto& [name, child] : durable.entries) Build(path + "/" + name, child, built, false);
      // Its own mode last: a folder that the user may not write is filled first.
      if (!is_root && ::chmod(path.c_str(), durable.mode) < 0) Fail("chmod", path);
      return;
    case Durable::kSymlink:
      if (::symlink(durable.data.c_str(), path.c_str()) < 0) Fail("symlink", path);
      return;
    case Durable::kFile: {
      auto found = built.find(id);
      if (found != built.end()) {
        // A second durable name of one file: a hard link again.
        if (::link(found->second.c_str(), path.c_str()) < 0) Fail("link", path);
        return;
      }
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) Fail("create", path);
      size_t done = 0;
      while (done < durable.data.size()) {
        ssize_t count = ::write(fd, durable.data.data() + done, durable.data.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
          ::close(fd);
          Fail("write", path);
        }
        done += static_cast<size_t>(count);
      }
      if (::fchmod(fd, durable.mode) < 0) {
        ::close(fd);
        Fail("chmod", path);
      }
      ::close(fd);
      built[id] = path;
      return;
    }
  }
}

void PowerLossHost::RestorePower() {
  if (restored_) return;
  cut_ = true;
  restored_ = true;
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    std::filesystem::remove_all(entry.path());
  std::map<long, std::string> built;
  Build(root_, root_id_, built, true);
}

// ---- The calls: counted, refused once the power is out, carried out by the
// real host; the ones that make a file or folder, or sync one, recorded. ----

int PowerLossHost::Open(const std::string& path, OpenFlags flags, uint32_t mode) {
  if (!Powered("open", path)) return -EIO;
  struct stat info;
  // A file that the open makes is new, whatever inode number it gets.
  bool creating = (flags & kOpenCreate) != 0 && ::stat(path.c_str(), &info) < 0;
  int fd = SystemHost().Open(path, flags, mode);
  if (fd >= 0 && creating && ::fstat(fd, &info) == 0) NewId(info);
  return fd;
}

int64_t PowerLossHost::Read(int fd, char* buffer, size_t size) {
  if (!Powered("read", "")) return -EIO;
  return SystemHost().Read(fd, buffer, size);
}

int64_t PowerLossHost::Write(int fd, const char* buffer, size_t size) {
  if (!Powered("write", "")) return -EIO;
  return SystemHost().Write(fd, buffer, size);
}

int64_t PowerLossHost::ReadAt(int fd, char* buffer, size_t size, int64_t offset) {
  if (!Powered("read", "")) return -EIO;
  return SystemHost().ReadAt(fd, buffer, size, offset);
}

int64_t PowerLossHost::WriteAt(int fd, const char* buffer, size_t size, int64_t offset) {
  if (!Powered("write", "")) return -EIO;
  return SystemHost().WriteAt(fd, buffer, size, offset);
}

int64_t PowerLossHost::Seek(int fd, int64_t offset) {
  if (!Powered("seek", "")) return -EIO;
  return SystemHost().Seek(fd, offset);
}

int PowerLossHost::Sync(int fd) {
  if (!Powered("sync", "")) return -EIO;
  // The model is the disk here: what it records is what lasts. The real
  // disk's own sync would only make each of the sweep's thousands of runs
  // wait for the drive; a descriptor that the host would refuse is refused.
  struct stat info;
  if (::fstat(fd, &info) < 0) return -errno;
  RecordSynced(fd);
  return 0;
}

int PowerLossHost::Close(int fd) { return SystemHost().Close(fd); }

int PowerLossHost::Stat(const std::string& path, FileFacts* info) {
  if (!Powered("stat", path)) return -EIO;
  return SystemHost().Stat(path, info);
}

int PowerLossHost::Rename(const std::string& from, const std::string& to) {
  if (!Powered("rename", from + " -> " + to)) return -EIO;
  if (IsFolder(from)) return -ENOTSUP;
  return SystemHost().Rename(from, to);
}

int PowerLossHost::Remove(const std::string& path) {
  if (!Powered("remove", path)) return -EIO;
  return SystemHost().Remove(path);
}

int PowerLossHost::MakeFolder(const std::string& path) {
  if (!Powered("mkdir", path)) return -EIO;
  int result = SystemHost().MakeFolder(path);
  struct stat info;
  if (result == 0 && ::lstat(path.c_str(), &info) == 0) NewId(info);
  return result;
}

int PowerLossHost::List(const std::string& folder, std::vector<std::string>* names) {
  if (!Powered("list", folder)) return -EIO;
  return SystemHost().List(folder, names);
}

int PowerLossHost::StatOpen(int fd, FileFacts* info) {
  if (!Powered("fstat", "")) return -EIO;
  return SystemHost().StatOpen(fd, info);
}

int PowerLossHost::Truncate(int fd, int64_t length) {
  if (!Powered("truncate", "")) return -EIO;
  return SystemHost().Truncate(fd, length);
}

int PowerLossHost::ChangeMode(int fd, uint32_t mode) {
  if (!Powered("chmod", "")) return -EIO;
  return SystemHost().ChangeMode(fd, mode);
}

int PowerLossHost::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  if (!Powered("chown", "")) return -EIO;
  return SystemHost().ChangeOwner(fd, owner, group);
}

int PowerLossHost::Link(const std::string& from, const std::string& to) {
  if (!Powered("link", from + " -> " + to)) return -EIO;
  return SystemHost().Link(from, to);
}

int PowerLossHost::RealPath(const std::string& path, std::string* real) {
  if (!Powered("realpath", path)) return -EIO;
  return SystemHost().RealPath(path, real);
}

int PowerLossHost::Lock(int fd) {
  if (!Powered("lock", "")) return -EIO;
  return SystemHost().Lock(fd);
}

int PowerLossHost::StatLink(const std::string& path, FileFacts* info) {
  if (!Powered("stat", path)) return -EIO;
  return SystemHost().StatLink(path, info);
}

// None of these changes anything on the disk, so none is a point to cut at.
int PowerLossHost::FileSystemType(const std::string& path, long* type) {
  return SystemHost().FileSystemType(path, type);
}

int64_t PowerLossHost::WallClockNs() { return SystemHost().WallClockNs(); }

uint32_t PowerLossHost::User() { return SystemHost().User(); }

}  // namespace platform
