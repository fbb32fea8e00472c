#pragma once

#include <cstdint>

// The records that the host interface (platform/Host.h) speaks, the same on
// every host: what a file is, and how it is opened. Each host fills them from
// its own calls; nothing above the hosts sees the host's types.
namespace platform {

enum class FileKind { kRegular, kFolder, kSymlink, kFifo, kBlockDevice, kCharacterDevice, kSocket, kOther };

// What the host tells of a file or folder.
struct FileFacts {
  FileKind kind = FileKind::kOther;
  int64_t size = 0;
  // Last change of the data, and of the data or the file's own facts (name,
  // links, mode), in nanoseconds since 1970 at the file system's resolution.
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  // The file's identity: the device (or volume) and the file's number on it.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 0;
  // Owner, group and permission bits (07777), where the host has them; a
  // host without them gives the user's own and what its rights amount to.
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;

  bool IsRegular() const { return kind == FileKind::kRegular; }
  bool IsFolder() const { return kind == FileKind::kFolder; }
  bool IsSymlink() const { return kind == FileKind::kSymlink; }
  bool SameFileAs(const FileFacts& other) const { return device == other.device && inode == other.inode; }
};

// The permission bits that the host interface names.
constexpr uint32_t kSticky = 01000;
constexpr uint32_t kGroupWrite = 0020;

// An owner or group that a change of owner leaves as it is.
constexpr uint32_t kKeepOwner = UINT32_MAX;

// How a file is opened: a set of these.
using OpenFlags = unsigned;
constexpr OpenFlags kOpenRead = 1U << 0;
constexpr OpenFlags kOpenWrite = 1U << 1;
constexpr OpenFlags kOpenReadWrite = kOpenRead | kOpenWrite;
constexpr OpenFlags kOpenCreate = 1U << 2;     // made when missing
constexpr OpenFlags kOpenExclusive = 1U << 3;  // with kOpenCreate: EEXIST when the name is taken
constexpr OpenFlags kOpenTruncate = 1U << 4;   // emptied
constexpr OpenFlags kOpenAppend = 1U << 5;     // every write goes to the end
constexpr OpenFlags kOpenNoFollow = 1U << 6;   // a symbolic link at the path is refused (ELOOP)
constexpr OpenFlags kOpenNoWait = 1U << 7;     // a FIFO or device does not hold up the open
constexpr OpenFlags kOpenFolder = 1U << 8;     // a folder, to sync its entries; ENOTDIR for others

}  // namespace platform
