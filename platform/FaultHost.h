#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/PowerLoss.h"

namespace platform {

// A host for tests, in the manner of a storage engine's fault-injecting Env:
// it forwards every call to the real host, counts the calls of each kind, and
// makes a chosen call fail with a chosen error number (the Nth open, read,
// write, rename, delete, ...), optionally only for paths that contain a text.
// In its power-loss mode (CutPowerAt, below) the calls go on through a model
// of what a crash keeps, which cuts the power at a chosen call.
// Install it with ScopedHost for the length of a test.
class FaultHost final : public Host {
 public:
  enum Operation {
    kOpen,
    kRead,
    kWrite,
    kSync,
    kClose,
    kStat,
    kRename,
    kRemove,
    kMakeFolder,
    kList,
    kTruncate,
    kChmod,
    kChown,
    kLink,
    kLock,
    kStatLink,
    kCount
  };

  // Calls of `operation` from now on are counted from 1; the `nth` of them
  // (whose path contains `path_part`, where one is given) fails with `error`.
  void FailNth(Operation operation, int nth, int error, std::string path_part = "");
  // Every call of `operation` from the `nth` on fails (a full disk, a lost drive).
  void FailFrom(Operation operation, int nth, int error, std::string path_part = "");
  void Heal();

  // File times as a file system with coarse times shows them: from now on
  // every modification and change time is floored to a multiple of
  // `granularity_ns`, counted from this moment (so that the first
  // `granularity_ns` after the call all read alike); 0 shows them as they are.
  void CoarseFileTimes(int64_t granularity_ns);
  // Moves the wall clock that the host reports by `offset_ns`.
  void ShiftWallClock(int64_t offset_ns) { clock_offset_ns_ += offset_ns; }

  // Runs before every call, with the call's kind and path: lets a test act
  // as another program at a chosen moment.
  std::function<void(Operation, const std::string&)> before_call;

  int Calls(Operation operation) const { return calls_[operation]; }
  int64_t BytesRead() const { return bytes_read_; }
  void ResetCounts() {
    calls_.fill(0);
    opened_paths_.clear();
    bytes_read_ = 0;
  }
  // Opens of paths that contain `path_part` since the last ResetCounts.
  int OpensOf(const std::string& path_part) const;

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

  // ---- Power-loss mode: the model and its limits are in platform/PowerLoss.h.
  // Starts the mode for the tree below the host folder `root`, whose present
  // state counts as durable: from now on every call goes on, after this
  // host's own counting and faults, through the model, and the `crash_at`th
  // of them (0: none) cuts the power by throwing PowerCut; later calls fail
  // with EIO.
  void CutPowerAt(const std::string& root, long crash_at);
  // The model while the mode runs (whether the power went, the calls made),
  // else nullptr.
  const PowerLossHost* power_loss() const { return power_.get(); }
  // Power back: cuts the power if it has not gone yet, makes the tree below
  // the root its durable state, and ends the mode.
  void RestorePower();

 private:
  // Where the calls go on: the real host, or the power-loss model.
  Host& Real();
  std::unique_ptr<PowerLossHost> power_;

  struct Fault {
    Operation operation;
    int first;
    int last;  // -1: no end
    int error;
    std::string path_part;
    int seen = 0;
  };
  // Counts the call and returns the error number it must fail with, or 0.
  int Injected(Operation operation, const std::string& path);
  std::string PathOf(int fd) const;
  void Coarsen(FileFacts* info) const;

  std::array<int, kCount> calls_{};
  int64_t bytes_read_ = 0;
  std::vector<Fault> faults_;
  std::vector<std::string> opened_paths_;
  std::vector<std::pair<int, std::string>> open_fds_;
  int64_t granularity_ns_ = 0;
  int64_t granularity_origin_ns_ = 0;
  int64_t clock_offset_ns_ = 0;
};

// Installs a host for the lifetime of the object.
class ScopedHost {
 public:
  explicit ScopedHost(Host& host) { InstallHost(&host); }
  ~ScopedHost() { InstallHost(nullptr); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;
};

}  // namespace platform
