#include <windows.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/WinPath.h"

// The Windows host. Descriptors are this host's numbers for open handles.
// Every file is opened shared for reading, writing and deletion, so a reader
// never keeps a writer of this system from renaming a new file over it.
namespace platform {

namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_LOCK_VIOLATION: return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_TOO_MANY_LINKS: return EMLINK;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return EOPNOTSUPP;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EIO;
  }
}

int Failed() { return -ErrnoOf(::GetLastError()); }

constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

int64_t NanosecondsOf(int64_t windows_100ns) { return (windows_100ns - kUnixEpochIn100ns) * 100; }

int64_t NanosecondsOf(const FILETIME& time) {
  return NanosecondsOf(
      static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime));
}

// The facts of an open handle: the volume serial and file index are its
// identity; the change time is the file system's own (FileBasicInfo).
int FactsOf(HANDLE handle, FileFacts* facts) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return Failed();
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return Failed();
  DWORD attributes = info.dwFileAttributes;
  facts->kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? FileKind::kSymlink
                : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? FileKind::kFolder
                : ::GetFileType(handle) == FILE_TYPE_DISK        ? FileKind::kRegular
                                                                 : FileKind::kOther;
  facts->size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  facts->modified_ns = NanosecondsOf(info.ftLastWriteTime);
  facts->changed_ns = NanosecondsOf(basic.ChangeTime.QuadPart);
  facts->device = info.dwVolumeSerialNumber;
  facts->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts->links = info.nNumberOfLinks;
  // No POSIX owners: every file counts as the user's own, and its bits say
  // what the read-only attribute allows.
  facts->owner = 0;
  facts->group = 0;
  bool folder = facts->kind == FileKind::kFolder;
  facts->mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 && !folder ? 0444 : folder ? 0777 : 0666;
  return 0;
}

class Windows final : public Host {
 public:
  int Open(const std::string& path, OpenFlags flags, uint32_t mode) override {
    DWORD access = 0;
    if ((flags & kOpenRead) != 0) access |= GENERIC_READ;
    // A folder's entries are flushed through a handle that may write it.
    if ((flags & (kOpenWrite | kOpenFolder)) != 0) access |= GENERIC_WRITE;
    DWORD creation = OPEN_EXISTING;
    if ((flags & kOpenCreate) != 0)
      creation = (flags & kOpenExclusive) != 0  ? CREATE_NEW
                 : (flags & kOpenTruncate) != 0 ? CREATE_ALWAYS
                                                : OPEN_ALWAYS;
    else if ((flags & kOpenTruncate) != 0)
      creation = TRUNCATE_EXISTING;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
    if ((flags & kOpenNoFollow) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    if ((flags & kOpenCreate) != 0 && (mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, creation, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed();
    FileFacts facts;
    int looked = FactsOf(handle, &facts);
    int refused = looked < 0                                                      ? looked
                  : (flags & kOpenNoFollow) != 0 && facts.IsSymlink()             ? -ELOOP
                  : (flags & kOpenFolder) != 0 && !facts.IsFolder()               ? -ENOTDIR
                  : (flags & kOpenFolder) == 0 && facts.IsFolder() && access != 0 ? -EISDIR
                                                                                  : 0;
    if (refused < 0) {
      ::CloseHandle(handle);
      return refused;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    for (size_t at = 0; at < open_.size(); ++at) {
      if (open_[at].handle != nullptr) continue;
      open_[at] = OpenFile{handle, (flags & kOpenAppend) != 0};
      return static_cast<int>(at) + kFirstDescriptor;
    }
    open_.push_back(OpenFile{handle, (flags & kOpenAppend) != 0});
    return static_cast<int>(open_.size()) - 1 + kFirstDescriptor;
  }

  int64_t Read(int fd, char* buffer, size_t size) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    DWORD count = 0;
    if (!::ReadFile(handle, buffer, Piece(size), &count, nullptr))
      return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : Failed();
    return count;
  }

  int64_t Write(int fd, const char* buffer, size_t size) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    DWORD count = 0;
    if (AppendsOf(fd)) {
      // An offset of all ones writes at the end of the file in one step,
      // whatever others appended meanwhile.
      OVERLAPPED at{};
      at.Offset = 0xFFFFFFFF;
      at.OffsetHigh = 0xFFFFFFFF;
      if (!::WriteFile(handle, buffer, Piece(size), &count, &at)) return Failed();
      return count;
    }
    if (!::WriteFile(handle, buffer, Piece(size), &count, nullptr)) return Failed();
    return count;
  }

  // At an offset, leaving the handle's own position where it was.
  int64_t ReadAt(int fd, char* buffer, size_t size, int64_t offset) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    LARGE_INTEGER position = Position(handle);
    OVERLAPPED at = At(offset);
    DWORD count = 0;
    bool read = ::ReadFile(handle, buffer, Piece(size), &count, &at);
    int result = read || ::GetLastError() == ERROR_HANDLE_EOF ? 0 : Failed();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    return result < 0 ? result : count;
  }

  int64_t WriteAt(int fd, const char* buffer, size_t size, int64_t offset) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    LARGE_INTEGER position = Position(handle);
    OVERLAPPED at = At(offset);
    DWORD count = 0;
    int result = ::WriteFile(handle, buffer, Piece(size), &count, &at) ? 0 : Failed();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    return result < 0 ? result : count;
  }

  int64_t Seek(int fd, int64_t offset) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return ::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) ? offset : Failed();
  }

  // A folder's handle is flushed too (its entries, where the file system
  // takes that); one that refuses says EINVAL, as a folder that cannot be
  // synced does on Linux.
  int Sync(int fd) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    if (::FlushFileBuffers(handle)) return 0;
    FileFacts facts;
    if (FactsOf(handle, &facts) == 0 && facts.IsFolder()) return -EINVAL;
    return Failed();
  }

  int Close(int fd) override {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t at = static_cast<size_t>(fd - kFirstDescriptor);
    if (fd < kFirstDescriptor || at >= open_.size() || open_[at].handle == nullptr) return -EBADF;
    HANDLE handle = open_[at].handle;
    open_[at] = OpenFile{};
    return ::CloseHandle(handle) ? 0 : Failed();
  }

  int Stat(const std::string& path, FileFacts* facts) override { return Look(path, 0, facts); }
  int StatLink(const std::string& path, FileFacts* facts) override {
    return Look(path, FILE_FLAG_OPEN_REPARSE_POINT, facts);
  }

  // A file that another program holds open cannot be replaced, even where
  // every holder allowed deletion: Windows refuses the name with "access
  // denied" while the file is open (with a sharing violation where a holder
  // did not allow deletion). Where this user may delete the file, or a
  // holder keeps it from deletion, that is told as EBUSY, the file in use,
  // which the caller waits out.
  int Rename(const std::string& from, const std::string& to) override {
    std::wstring target = WidePath(to);
    if (::MoveFileExW(WidePath(from).c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return -ErrnoOf(error);
    HANDLE deletable =
        ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A holder that did not allow deletion keeps even that open out.
    if (deletable == INVALID_HANDLE_VALUE)
      return ::GetLastError() == ERROR_SHARING_VIOLATION ? -EBUSY : -ErrnoOf(error);
    ::CloseHandle(deletable);
    return -EBUSY;
  }

  int Remove(const std::string& path) override {
    if (::DeleteFileW(WidePath(path).c_str())) return 0;
    DWORD error = ::GetLastError();
    // A read-only file is removed as an unlink removes it, by its folder's rights.
    if (error == ERROR_ACCESS_DENIED) {
      std::wstring wide = WidePath(path);
      DWORD attributes = ::GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -EISDIR;
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
          ::SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        if (::DeleteFileW(wide.c_str())) return 0;
        error = ::GetLastError();
        ::SetFileAttributesW(wide.c_str(), attributes);
      }
    }
    return -ErrnoOf(error);
  }

  int MakeFolder(const std::string& path) override {
    return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) ? 0 : Failed();
  }

  int List(const std::string& folder, std::vector<std::string>* names) override {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(WidePath(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND ? (names->clear(), 0) : -ErrnoOf(error);
    }
    names->clear();
    do {
      std::string name = NarrowName(found.cFileName);
      if (name != "." && name != "..") names->push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return 0;
  }

  int StatOpen(int fd, FileFacts* facts) override {
    HANDLE handle = HandleOf(fd);
    return handle == nullptr ? -EBADF : FactsOf(handle, facts);
  }

  int Truncate(int fd, int64_t length) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = length;
    return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) ? 0 : Failed();
  }

  // Only the write bits mean something here: a file without any is read-only.
  int ChangeMode(int fd, uint32_t mode) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return Failed();
    DWORD attributes = basic.FileAttributes;
    DWORD wanted =
        (mode & 0222) != 0 ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
    if (wanted == attributes) return 0;
    basic.FileAttributes = wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;  // 0: left as they are
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? 0 : Failed();
  }

  // No POSIX owners on this host: every file is the user's own already.
  int ChangeOwner(int fd, uint32_t, uint32_t) override { return HandleOf(fd) == nullptr ? -EBADF : 0; }

  int Link(const std::string& from, const std::string& to) override {
    return ::CreateHardLinkW(WidePath(to).c_str(), WidePath(from).c_str(), nullptr) ? 0 : Failed();
  }

  int RealPath(const std::string& path, std::string* real) override {
    HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed();
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    for (;;) {
      length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length < buffer.size()) break;
      buffer.resize(length + 1);
    }
    int result = length == 0 ? Failed() : 0;
    ::CloseHandle(handle);
    if (result < 0) return result;
    *real = HostPathOf(std::wstring(buffer.data(), length));
    return 0;
  }

  // The range that every writer of the family locks, on Windows and through
  // Wine on Linux alike: see kLockOffset.
  int Lock(int fd) override {
    HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return -EBADF;
    OVERLAPPED at = At(kLockOffset);
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockLength, 0, &at))
      return 0;
    DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? -EAGAIN : -ErrnoOf(error);
  }

  // The type of the drive that holds the path (GetDriveTypeW).
  int FileSystemType(const std::string& path, long* type) override {
    std::wstring wide = WidePath(path);
    std::vector<wchar_t> root(wide.size() + 2);
    if (!::GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size()))) return Failed();
    *type = static_cast<long>(::GetDriveTypeW(root.data()));
    return 0;
  }

  int64_t WallClockNs() override {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return NanosecondsOf(now);
  }

  uint32_t User() override { return 0; }

 private:
  struct OpenFile {
    HANDLE handle = nullptr;
    bool appends = false;
  };
  // Descriptors begin above the numbers of the standard streams, so that no
  // descriptor is ever taken for one.
  static constexpr int kFirstDescriptor = 3;
  // The writers' lock is the first byte of the lock file. Wine carries a
  // LockFileEx to the Unix file as a POSIX record lock of the same range,
  // and the Linux writers lock the whole file (from byte 0 to its end and
  // beyond): the ranges overlap, so writers on both systems exclude each
  // other on one shared folder.
  static constexpr int64_t kLockOffset = 0;
  static constexpr DWORD kLockLength = 1;

  static DWORD Piece(size_t size) { return static_cast<DWORD>(size < (1U << 30) ? size : (1U << 30)); }
  static OVERLAPPED At(int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return at;
  }
  static LARGE_INTEGER Position(HANDLE handle) {
    LARGE_INTEGER zero{}, position{};
    ::SetFilePointerEx(handle, zero, &position, FILE_CURRENT);
    return position;
  }

  HANDLE HandleOf(int fd) {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t at = static_cast<size_t>(fd - kFirstDescriptor);
    return fd < kFirstDescriptor || at >= open_.size() ? nullptr : open_[at].handle;
  }
  bool AppendsOf(int fd) {
    std::lock_guard<std::mutex> guard(mutex_);
    return open_[static_cast<size_t>(fd - kFirstDescriptor)].appends;
  }

  static int Look(const std::string& path, DWORD flags, FileFacts* facts) {
    HANDLE handle = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed();
    int result = FactsOf(handle, facts);
    ::CloseHandle(handle);
    return result;
  }

  std::mutex mutex_;
  std::vector<OpenFile> open_;
};

Host* installed = nullptr;

}  // namespace

Host& SystemHost() {
  static Windows host;
  return host;
}

Host& CurrentHost() { return installed != nullptr ? *installed : SystemHost(); }

void InstallHost(Host* host) { installed = host; }

}  // namespace platform
