#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Whether the writers' record lock on a file in the host folder `folder`
// excludes writers on other machines and other mounts of the same files:
// "" when it does as far as this host can tell, else why not, in words for
// the user. Answered from the file system that holds the folder (statfs)
// and, for network file systems, from its mount options: a FUSE file system
// keeps record locks within the mount (two mounts of one folder, or another
// machine, do not see them); NFS mounted with local locks and SMB mounted
// without byte-range locks keep them within this machine. Local file
// systems, NFS with its lock service and SMB carry them. Remembered per
// file system.
// `device` is the folder's device (FileFacts::device), which the caller knows
// already.
std::string LockLimit(const std::string& folder, uint64_t device);

}  // namespace platform
