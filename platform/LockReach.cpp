/*
 * Finds out whether the writers' record lock on a folder's files reaches other machines and
 * mounts. It does this from the file system type the host reports and, for NFS and SMB, the
 * mount's options found in the process mount table. Answers are cached per device.
 */
#include "platform/LockReach.h"

#include <sys/sysmacros.h>

#include <map>
#include <sstream>

#include "platform/Host.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// File system type values, as FileSystemType reports them, for each kind LimitOf tells apart.
constexpr long kFuseMagic = 0x65735546;
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = static_cast<long>(0xFF534D42);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42);

// Returns "" when the file cannot be opened; a read error ends the loop as the end of the file
// does.
std::string ReadWhole(const std::string& host_path) {
  Host& host = CurrentHost();
  int fd = host.Open(host_path, kOpenRead, 0);
  if (fd < 0) return "";
  std::string text;
  char buffer[16384];
  for (int64_t count; (count = host.Read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(count));
  host.Close(fd);
  return text;
}

// The file system's own options ("vers=4.1,...,local_lock=none") of the mount
// whose device is `device`, from the process's mount table.
std::string MountOptions(uint64_t device) {
  auto number = static_cast<dev_t>(device);
  // Mountinfo's third field is the device as major:minor; for example, major 0 and minor 52 give
  // "0:52".
  std::string wanted = std::to_string(major(number)) + ":" + std::to_string(minor(number));
  std::istringstream table(ReadWhole("/proc/self/mountinfo"));
  std::string options;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    // After " - " come the type, the source and the file system's own options.
    size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream rest(line.substr(separator + 3));
    std::string type, source;
    rest >> type >> source >> options;  // the last mount of the device wins, as it shadows the others
  }
  // The commas let a search such as ",nolock," match only a whole option, whether it comes first,
  // last or alone; with no match the result is ",,".
  return "," + options + ",";
}

// What keeps the lock from other machines, as a phrase after "the folder
// F", or "".
std::string LimitOf(long type, uint64_t device) {
  if (type == kFuseMagic)
    return "is on a FUSE file system: the writers' lock does not reach other mounts of it nor other machines";
  if (type == kNfsMagic) {
    std::string options = MountOptions(device);
    for (const char* local : {",local_lock=all,", ",local_lock=posix,", ",nolock,"})
      if (options.find(local) != std::string::npos)
        return "is on NFS mounted with local locks: the writers' lock does not reach other machines";
  }
  if ((type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic) &&
      MountOptions(device).find(",nobrl,") != std::string::npos)
    return "is on SMB mounted without byte-range locks: the writers' lock does not reach other machines";
  return "";
}

}  // namespace

std::string LockLimit(const std::string& folder, uint64_t device) {
  static std::map<uint64_t, std::string> limits;
  auto found = limits.find(device);
  if (found == limits.end()) {
    long type = 0;
    // A failed look is not cached, so the next call asks the host again.
    if (CurrentHost().FileSystemType(folder, &type) < 0) return "";
    found = limits.emplace(device, LimitOf(type, device)).first;
  }
  return found->second.empty() ? "" : "the folder " + ToWindows(folder) + " " + found->second;
}

}  // namespace platform
