#include "platform/Rewrite.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WriterLock.h"

namespace platform {

namespace {

// How many names ".name.new", ".name.new2", ... a rewrite tries for its new
// file before it gives up on what is in their way.
constexpr int kNewFileNames = 9;

// The file that a Windows path names, at the end of its symbolic links.
std::string RealHostPath(const std::string& path) { return WithoutLinks(ToHost(path)); }

bool EndsWithLineEnd(TextFile& file, int64_t length) {
  if (length == 0) return true;
  char last = file.ReadByteAt(length - 1);
  if (last == '\r') return true;
  return last == '\n' && length >= 2 && file.ReadByteAt(length - 2) == '\r';
}

// Renames `from` over `to`. Where the host refuses because another program
// holds `to` open without letting it be replaced (Windows' sharing
// violation, EBUSY), it tries again for as long as the writers' lock waits.
int RenameWhenFree(const std::string& from, const std::string& to) {
  Clock& clock = CurrentClock();
  double start = clock.Elapsed();
  for (;;) {
    int result = CurrentHost().Rename(from, to);
    if (result != -EBUSY || clock.Elapsed() - start >= WriterLock::kWaitSeconds) return result;
    clock.Sleep(0.01);
  }
}

// The new content of a file, written beside it under a hidden name
// ("." + name in lower case + ".new") that only the holder of the writers'
// lock uses. Removed again unless it replaced the file.
class Replacement {
 public:
  // `real` is the host path of the file to replace; `old_facts` its facts
  // when it exists.
  Replacement(const std::string& path, const std::string& real, const FileFacts* old_facts)
      : path_(path), real_(real) {
    size_t slash = real.find_last_of('/');
    std::string name = real.substr(0, slash + 1) + "." + Lower(real.substr(slash + 1)) + ".new";
    for (int n = 1;; ++n) {
      beside_ = n == 1 ? name : name + std::to_string(n);
      // A file or link of this name is what a writer left when it was
      // killed: no writer is at work now, since the caller holds the lock.
      // Anything else there (a folder) is passed by for the next name.
      FileFacts found;
      if (CurrentHost().StatLink(beside_, &found) == 0 && (found.IsRegular() || found.IsSymlink()))
        CurrentHost().Remove(beside_);
      // Exclusive and never through a link: only this call's own new file.
      // It takes the old file's owner and mode at once, so that one sync
      // keeps all.
      try {
        file_.emplace(path, beside_, kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow,
                      old_facts != nullptr ? 0600 : 0666);
        break;
      } catch (const Error& error) {
        if (error.error_number() != EEXIST || n == kNewFileNames) throw;
      }
    }
    if (old_facts == nullptr) return;
    try {
      file_->ChangeOwner(old_facts->owner, old_facts->group);
      file_->ChangeMode(old_facts->mode);
    } catch (...) {
      Discard();
      throw;
    }
  }
  ~Replacement() { Discard(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void Write(std::string_view text) {
    file_->Write(text);
    written_since_sync_ = true;
  }
  void Sync() {
    file_->Sync();
    written_since_sync_ = false;
  }
  int serial() const { return file_->serial(); }

  // Syncs what was written since the last sync, renames the new file over
  // the file and syncs the folder.
  void Commit() {
    file_->Close(written_since_sync_);
    file_.reset();
    int result = RenameWhenFree(beside_, real_);
    if (result < 0) {
      CurrentHost().Remove(beside_);
      CheckHostResult(result, "rename", path_);
    }
    // The rename has committed: every reader sees the new content now, and
    // reporting a failure would tell the caller that nothing was written.
    // A folder sync that fails makes only the rename's survival of a power
    // loss in the next moments uncertain: the write is reported done and the
    // user is warned. A folder that cannot be synced at all (EINVAL, as on
    // some network and FUSE file systems) is passed over in silence, as
    // SQLite passes over such folders.
    std::string operation;
    int synced = TrySyncFolderOf(real_, operation);
    if (synced < 0 && synced != -EINVAL && synced != -ENOTSUP)
      Warn("the folder of " + path_ + " was not synced after its new content was put in place (" + operation +
           ": " + ReasonOf(-synced) + "): the change may not survive a power loss");
  }

 private:
  void Discard() {
    if (!file_) return;
    file_.reset();
    CurrentHost().Remove(beside_);
  }

  std::string path_;
  std::string real_;
  std::string beside_;
  bool written_since_sync_ = true;
  std::optional<TextFile> file_;
};

// The swap names that this program's rewrites could not remove, by host
// path, with the file each named then.
std::map<std::string, std::pair<uint64_t, uint64_t>>& LeftBehind() {
  static std::map<std::string, std::pair<uint64_t, uint64_t>> left;
  return left;
}

// Runs `write`, then deletes the claimed swap name `swap` (if any): also when
// `write` fails, since the old content is still in place then. A swap name
// that cannot be deleted once the write is done does not undo its success:
// why is told in the result's `leftover`.
template <typename Write>
RewriteSerials ReleasingSwap(const std::string& swap, Write write) {
  if (swap.empty()) return write();
  RewriteSerials result;
  try {
    result = write();
  } catch (...) {
    CurrentHost().Remove(ToHost(swap));
    throw;
  }
  std::string swap_host = ToHost(swap);
  FileFacts left;
  if (int removed = CurrentHost().Remove(swap_host); removed < 0 && removed != -ENOENT) {
    result.leftover = ReasonOf(-removed);
    if (CurrentHost().StatLink(swap_host, &left) == 0) LeftBehind()[swap_host] = {left.device, left.inode};
  }
  return result;
}

// Copies the lines of `from` that `keep` accepts to `to`, from where `from`
// stands to its end, each ended by CR LF. Lines read by the rules of
// TextFile::ReadLine: they end at CR LF or at a lone CR, and the last one
// may lack its end. Kept lines that end with CR LF already are copied as
// their bytes stand, a run of them in one write: a rewrite that drops one
// line of a million writes a few large pieces, not a million small ones.
class KeptLines {
 public:
  KeptLines(const std::function<bool(std::string_view)>& keep, Replacement& to) : keep_(keep), to_(to) {}

  void CopyFrom(TextFile& from) {
    constexpr size_t kBlock = 1 << 20;
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
    for (size_t size; (size = from.ReadInto(block_.get(), kBlock)) > 0;) {
      std::string_view bytes(block_.get(), size);
      size_t position = 0;
      if (after_cr_ && bytes[0] == '\n') position = 1;
      after_cr_ = false;
      size_t run = position;  // where the bytes copied as they stand begin
      while (position < size) {
        size_t cr = bytes.find('\r', position);
        if (cr == std::string_view::npos) {
          Write(bytes.substr(run, position - run));
          carried_.append(bytes.substr(position));
          run = position = size;
          break;
        }
        size_t next = cr + 1;
        bool whole = next < size && bytes[next] == '\n';  // ends with CR LF, within the block
        if (whole) ++next;
        after_cr_ = next == size && !whole;
        if (!carried_.empty()) {  // the end of a line that the last block began
          carried_.append(bytes.substr(position, cr - position));
          if (keep_(carried_)) WriteEnded(carried_);
          carried_.clear();
          run = next;
        } else if (std::string_view line = bytes.substr(position, cr - position); !keep_(line)) {
          Write(bytes.substr(run, position - run));
          run = next;
        } else if (!whole) {
          Write(bytes.substr(run, position - run));
          WriteEnded(line);
          run = next;
        }
        position = next;
      }
      Write(bytes.substr(run, size - run));
    }
    // The end of the file ends the last line, and a CR there is a whole line end.
    if (!carried_.empty() && keep_(carried_)) WriteEnded(carried_);
    carried_.clear();
    after_cr_ = false;
  }

 private:
  void Write(std::string_view bytes) {
    if (!bytes.empty()) to_.Write(bytes);
  }
  void WriteEnded(std::string_view line) {
    to_.Write(line);
    to_.Write("\r\n");
  }

  const std::function<bool(std::string_view)>& keep_;
  Replacement& to_;
  std::unique_ptr<char[]> block_;
  std::string carried_;    // the start of a line that the end of a block cut
  bool after_cr_ = false;  // the last block ended with a CR: an LF first in the next is its
};

RewriteSerials Rewrite(const std::string& path, const std::function<bool(std::string_view)>& keep,
                       const std::string& tail, OpenOrder order) {
  std::string real = RealHostPath(path);
  std::optional<TextFile> old_content;
  if (order == OpenOrder::kSwapFirst) old_content.emplace(path, real, kOpenRead, 0);
  FileFacts old_facts;
  CheckHostResult(CurrentHost().Stat(real, &old_facts), "stat", path);
  Replacement replacement(path, real, &old_facts);
  if (order == OpenOrder::kNewFileFirst) old_content.emplace(path, real, kOpenRead, 0);
  RewriteSerials serials{replacement.serial(), old_content->serial(), ""};
  KeptLines kept(keep, replacement);
  kept.CopyFrom(*old_content);
  replacement.Write(tail);
  replacement.Sync();
  // The sync takes a while: what another program appended meanwhile (one
  // that appends without taking the lock) goes along.
  old_content->ReadOn();
  kept.CopyFrom(*old_content);
  old_content->Close();
  replacement.Commit();
  return serials;
}

// Whether this user may remove a name owned by `owner` in the folder of the
// host path `host_path`: anywhere but in a shared folder (sticky, as /tmp)
// where neither the name nor the folder is this user's; root may always.
bool UserMayRemove(uint32_t owner, const std::string& host_path) {
  uint32_t user = CurrentHost().User();
  if (user == 0 || owner == user) return true;
  FileFacts folder;
  if (CurrentHost().Stat(host_path.substr(0, std::max<size_t>(host_path.find_last_of('/'), 1)), &folder) < 0)
    return true;
  return (folder.mode & kSticky) == 0 || folder.owner == user;
}

// Whether a hard link of the file at host path `real` may stand at the host
// path `swap`: the link is the file's owner's, and where this user could not
// remove it again it would block every later rewrite.
bool SwapFolderKeepsLinks(const std::string& real, const std::string& swap) {
  FileFacts file;
  return CurrentHost().Stat(real, &file) < 0 || UserMayRemove(file.owner, swap);
}

}  // namespace

void CheckWritable(const std::string& path) {
  int fd = CurrentHost().Open(RealHostPath(path), kOpenWrite, 0);
  CheckHostResult(fd, "open", path);
  CurrentHost().Close(fd);
}

bool MakeSwapName(const std::string& path, const std::string& swap) {
  Host& host = CurrentHost();
  std::string real = RealHostPath(path);
  std::string swap_host = ToHost(swap);
  int result = SwapFolderKeepsLinks(real, swap_host) ? host.Link(real, swap_host) : -EPERM;
  if (result == 0) return true;
  if (result == -EEXIST) return false;
  if (result == -ENOENT) {
    // Name what is missing: the file, or the folder that was to hold the swap.
    FileFacts info;
    if (host.Stat(real, &info) < 0) throw Error("link", path, MissingFileReason(real), real, ENOENT);
    throw Error("link", swap, MissingFileReason(swap_host), swap_host, ENOENT);
  }
  if (result != -EXDEV && result != -EPERM && result != -EOPNOTSUPP && result != -EMLINK)
    CheckHostResult(result, "link", swap);
  // No link across volumes (nor, in a shared folder, to another's file): a copy.
  TextFile source(path, real, kOpenRead, 0);
  std::optional<TextFile> copy;
  try {
    copy.emplace(swap, swap_host, kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow,
                 source.Facts().mode & 0666);
  } catch (const Error& error) {
    if (error.error_number() == EEXIST) return false;
    throw;
  }
  try {
    std::string chunk;
    while (source.ReadChunk(chunk)) copy->Write(chunk);
    copy->Close();
  } catch (...) {
    copy.reset();
    host.Remove(swap_host);
    throw;
  }
  return true;
}

RewriteSerials RewriteFile(const std::string& path, const std::string& swap,
                           const std::function<bool(std::string_view)>& keep, const std::string& tail,
                           OpenOrder order) {
  return ReleasingSwap(swap, [&] { return Rewrite(path, keep, tail, order); });
}

namespace {

// Replaces the file at the host path `real` (links resolved), which errors
// name as `path`, with `content`.
RewriteSerials ReplaceAt(const std::string& path, const std::string& real, const std::string& content) {
  FileFacts old_facts;
  bool exists = CurrentHost().Stat(real, &old_facts) == 0;
  Replacement replacement(path, real, exists ? &old_facts : nullptr);
  RewriteSerials serials{replacement.serial(), 0, ""};
  replacement.Write(content);
  replacement.Commit();
  return serials;
}

}  // namespace

RewriteSerials ReplaceContent(const std::string& path, const std::string& content, const std::string& swap) {
  return ReleasingSwap(swap, [&] { return ReplaceAt(path, RealHostPath(path), content); });
}

void ReplaceHostFile(const std::string& host_path, const std::string& content) {
  ReplaceAt(ToWindows(host_path), WithoutLinks(host_path), content);
}

SwapFound LookAtSwap(const std::string& swap, const std::string& path) {
  Host& host = CurrentHost();
  std::string swap_host = ToHost(swap);
  FileFacts found;
  int result = host.StatLink(swap_host, &found);
  if (result == -ENOENT || result == -ENOTDIR) return SwapFound::kNothing;
  CheckHostResult(result, "swap", swap);
  auto refuse = [&](const std::string& what) -> SwapFound {
    throw Error("swap", swap, "not a swap file of this system (" + what + "): remove it", swap_host);
  };
  if (found.IsSymlink()) return refuse("a symbolic link");
  if (found.IsFolder()) return refuse("a folder");
  if (!found.IsRegular()) return refuse("a special file");
  std::string real = RealHostPath(path);
  FileFacts file;
  bool exists = host.Stat(real, &file) == 0;
  if (exists && file.SameFileAs(found)) return SwapFound::kTheFileItself;
  FileFacts folder;
  bool folder_known = host.Stat(real.substr(0, std::max<size_t>(real.find_last_of('/'), 1)), &folder) == 0;
  uint32_t owner = found.owner;
  if (owner == 0 || owner == host.User() || (exists && owner == file.owner) ||
      (folder_known && owner == folder.owner))
    return SwapFound::kSwapFile;
  // Made by a member of a group that may write the file (a claim of another
  // member's, which a rewrite gave a new owner since): one who could write
  // the file anyway.
  if (exists && found.group == file.group && (file.mode & kGroupWrite) != 0) return SwapFound::kSwapFile;
  return refuse("a file of another user");
}

bool NameIsFree(const std::string& path) {
  FileFacts found;
  return CurrentHost().StatLink(ToHost(path), &found) == -ENOENT;
}

bool MayRemoveName(const std::string& path) {
  std::string host_path = ToHost(path);
  FileFacts name;
  return CurrentHost().StatLink(host_path, &name) < 0 || UserMayRemove(name.owner, host_path);
}

bool StoodLongerThan(const std::string& path, double seconds) {
  FileFacts name;
  std::string host_path = ToHost(path);
  if (CurrentHost().StatLink(host_path, &name) < 0) return false;
  auto left = LeftBehind().find(host_path);
  if (left != LeftBehind().end() && left->second == std::pair{name.device, name.inode}) return true;
  return static_cast<double>(CurrentHost().WallClockNs() - name.changed_ns) / 1e9 > seconds;
}

int AppendText(const std::string& path, const std::string& text) {
  std::string host_path = ToHost(path);
  FileFacts facts;
  bool existed = CurrentHost().Stat(host_path, &facts) == 0;
  TextFile file(path, host_path, kOpenReadWrite | kOpenCreate | kOpenAppend, 0666);
  int serial = file.serial();
  int64_t length = file.Facts().size;
  try {
    file.Write(EndsWithLineEnd(file, length) ? text : "\r\n" + text);
    file.Sync();
    if (!existed) SyncFolderOf(host_path);
    file.Close();
  } catch (...) {
    // Cut back, so that no reader ever takes a part of the text for an entry.
    if (existed) {
      try {
        file.Truncate(length);
        file.Sync();
      } catch (const Error&) {
      }
    } else {
      CurrentHost().Remove(host_path);
    }
    throw;
  }
  return serial;
}

}  // namespace platform
