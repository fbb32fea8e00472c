#pragma once

#include <cstdint>

namespace platform {

// The validity check of cached results: the file's identity (device and
// inode, so that a file put in its place by a rename never passes for it),
// its modification and change times at the file system's full resolution,
// and its length. An unchanged file keeps its stamp.
//
// Equal stamps do not prove equal content when the file was changed within
// one tick of the file system's clock: a tick is a jiffy on some kernels, two
// seconds on FAT, a server's second on some network drives. A stamp is
// therefore `settled` only when it was taken while the file's last change
// already lay kSettledSeconds in the past: any later change falls into a
// later tick and changes the stamp. Results read under a stamp that is not
// settled must be read again (or checked against the file) before they are
// trusted; `settled` takes no part in the comparison.
struct Stamp {
  int64_t modified_ns = 0;
  int64_t length = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changed_ns = 0;
  bool settled = false;
  bool operator==(const Stamp& other) const {
    return modified_ns == other.modified_ns && length == other.length && device == other.device &&
           inode == other.inode && changed_ns == other.changed_ns;
  }
};

// Two seconds for the coarsest file times in use (FAT), and one more for a
// file server whose clock runs a little behind ours.
constexpr double kSettledSeconds = 3;

}  // namespace platform
