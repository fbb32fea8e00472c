#include <windows.h>

#include <map>

#include "platform/Host.h"
#include "platform/LockReach.h"
#include "platform/Paths.h"

// On Windows the writers' lock is a byte-range lock (LockFileEx), which the
// file system enforces: a local volume's for every process of the machine,
// a remote drive's server (SMB) for every machine that reaches it. The
// drive's type (GetDriveTypeW, the host's FileSystemType) tells which; no
// client option keeps an SMB client's byte-range locks to itself, as Linux's
// "nobrl" does, so only a drive whose type is unknown is warned of.
namespace platform {

std::string LockLimit(const std::string& folder, uint64_t device) {
  static std::map<uint64_t, long> types;
  auto found = types.find(device);
  if (found == types.end()) {
    long type = 0;
    if (CurrentHost().FileSystemType(folder, &type) < 0) return "";
    found = types.emplace(device, type).first;
  }
  if (found->second != DRIVE_UNKNOWN) return "";
  return "the folder " + ToWindows(folder) +
         " is on a drive of unknown type: the writers' lock may not reach other machines";
}

}  // namespace platform
