#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Host.h"

// The power-loss mode of the fault-injecting host (FaultHost::CutPowerAt):
// a model of what a machine that loses its power keeps of the files, for
// tests that cut the power at every call of a write.
//
// The model. From the moment the mode starts it keeps, for the tree below
// one root folder, what is durable:
//   - for each file (by inode): its data, length included, as of its last
//     Sync; a file that stood when the mode started counts as durable as it
//     stood, a file created since then as empty until its first Sync;
//   - for each folder (by inode): its entries (name -> inode) as of its last
//     Sync (of a descriptor opened on the folder); the entries that stood
//     when the mode started count as durable.
// Everything else is lost at a crash: data written or cut since the file's
// last sync, and every name created, removed or renamed (a rename or a hard
// link included) since its folder's last sync. The calls go on to the real
// host, which so holds what the machine's memory would ("the running
// state"); the model only watches and records. A Sync is the model's alone:
// it records, and the real disk is not asked to sync (in a sweep of
// thousands of runs that would only wait for the drive).
//
// A crash. The `crash_at`th call from the start of the mode (every call
// counts, reads and looks included, except Close, which changes nothing
// durable and runs in destructors, where an exception would end the test
// program) is not carried out: it throws PowerCut, so that the operation
// stops there as a program stops when its machine goes dark. From then on
// every call fails with EIO without being carried out (the cleanup that the
// operation's handlers try reaches no disk either), until RestorePower. A
// crash call reached while an exception already unwinds (a destructor's
// cleanup) fails with EIO instead of throwing, which would end the program.
//
// Power back (RestorePower). The tree below the root is made what the
// durable record says, starting from the root's durable entries: names
// created since their folder's last sync vanish, removed and renamed names
// come back as they were, a name that a rename replaced points again at its
// old file with that file's durable data, and several durable names of one
// file are hard links of one file again. It is done by emptying the root
// and building the durable tree anew, so every file and folder below the
// root gets a new inode.
//
// Limits, where the model and a real machine part:
//   - It is stricter than a journalling file system (ext4 data=ordered):
//     there a journal commit (made by any sync, or by the system every few
//     seconds) also keeps earlier renames and new names of folders that were
//     never synced. Here a name lasts only through a sync of its own folder.
//     So states where more lasted are not tried: on ext4 the swap name that
//     a rewrite links in the temporary folder (never synced) can outlast a
//     crash, as can the name of a file that an append creates, while its
//     data is not yet synced (an empty file); here neither does.
//   - Each crash point gives one state: everything unsynced is lost, all of
//     it. A real disk may also have written back some of the unsynced data
//     or names before the power went, in any order and by pages; those
//     states are not tried. In particular a write in place that was not yet
//     synced is lost here as a whole, while a disk may keep one of its pages
//     and not the other.
//   - A file's length is data (it becomes durable with the data, by Sync).
//     Times and owners are not kept: power back makes files of the test's
//     user, stamped with the time of the restore. A file's mode is kept as
//     it stood at its last sync (at the start, for the files of then).
//   - Regular files, folders and symbolic links are modelled; renaming or
//     removing a folder is not (the system does neither): such a call is
//     refused with ENOTSUP. A file is known to be new by its Open with
//     O_CREAT finding no file at the path: inode numbers that the file
//     system hands out again are thus told apart.
//   - Calls on paths and descriptors outside the root go to the real host
//     (and count as calls); what they change is not restored. Calls that
//     the FaultHost fails by its own faults do not reach the model.
namespace platform {

// What a host in power-loss mode throws at the call where the power goes.
// Neither a platform::Error nor a std::exception: no handler of the system
// takes it for a failure of the host that it might work around.
struct PowerCut {
  long call;         // the call's number, from 1 at the start of the mode
  std::string what;  // the call's kind and path
};

class PowerLossHost final : public Host {
 public:
  // Starts the mode for the tree below the host folder `root`, whose present
  // state counts as durable; `crash_at` 0: no call cuts the power.
  PowerLossHost(const std::string& root, long crash_at);

  // Whether the power went (the crash call was reached).
  bool cut() const { return cut_; }
  // The calls made since the start, the crash call included.
  long calls() const { return calls_; }
  // The crash call's kind and path, once the power went.
  const std::string& cut_call() const { return cut_call_; }
  // Cuts the power now, if it has not gone yet, and brings it back: the tree
  // below the root becomes its durable state. The mode is over then: later
  // calls fail with EIO.
  void RestorePower();

  int Open(const std::string& path, OpenFlags flags, uint32_t mode) override;
  int64_t Read(int fd, char* buffer, size_t size) override;
  int64_t Write(int fd, const char* buffer, size_t size) override;
  int64_t ReadAt(int fd, char* buffer, size_t size, int64_t offset) override;
  int64_t WriteAt(int fd, const char* buffer, size_t size, int64_t offset) override;
  int64_t Seek(int fd, int64_t offset) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Stat(const std::string& path, FileFacts* info) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int MakeFolder(const std::string& path) override;
  int List(const std::string& folder, std::vector<std::string>* names) override;
  int StatOpen(int fd, FileFacts* info) override;
  int Truncate(int fd, int64_t length) override;
  int ChangeMode(int fd, uint32_t mode) override;
  int ChangeOwner(int fd, uint32_t owner, uint32_t group) override;
  int Link(const std::string& from, const std::string& to) override;
  int RealPath(const std::string& path, std::string* real) override;
  int Lock(int fd) override;
  int StatLink(const std::string& path, FileFacts* info) override;
  int FileSystemType(const std::string& path, long* type) override;
  int64_t WallClockNs() override;
  uint32_t User() override;

 private:
  // A file or folder as a crash would leave it.
  struct Durable {
    enum Kind { kFile, kFolder, kSymlink } kind = kFile;
    std::string data;                     // a file's bytes; a link's target
    mode_t mode = 0600;                   // a file's or folder's permissions
    std::map<std::string, long> entries;  // a folder's names -> ids
  };
  using Inode = std::pair<dev_t, ino_t>;

  // Counts a call; false when the power is already out (the call must fail
  // with EIO); throws PowerCut when this is the crash call.
  bool Powered(const char* kind, const std::string& path);
  // The id of the file or folder at `info`, made (with an empty durable
  // state) for one not seen before.
  long IdOf(const struct stat& info, const std::string& link_target = "");
  // A new id for a file or folder just created at `info`.
  long NewId(const struct stat& info);
  // Records the present state of the file or folder that `fd` is open on as
  // durable.
  void Record(int fd);
  // The same after a successful Sync, for a file or folder that the model
  // knows.
  void RecordSynced(int fd);
  // The entries of the open folder `folder_fd`, as ids.
  std::map<std::string, long> EntriesOf(int folder_fd);
  // The durable tree of `id` at `path` (the root: its entries only).
  void Build(const std::string& path, long id, std::map<long, std::string>& built, bool is_root);
  // Whether `path` (a host path) is a folder below the root, to be refused
  // as a rename's or removal's subject.
  bool IsFolder(const std::string& path) const;

  std::string root_;
  long crash_at_;
  long calls_ = 0;
  bool cut_ = false;
  std::string cut_call_;
  bool restored_ = false;
  long root_id_ = 0;
  long next_id_ = 1;
  std::map<Inode, long> ids_;
  std::map<long, Durable> durable_;
};

}  // namespace platform
