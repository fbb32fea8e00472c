/*
 * Passes each call on to the real host, or to the power-loss model while that mode runs. Most
 * calls first go through Injected, which counts them by kind, runs before_call and picks the first
 * matching fault; the call then returns that error negated instead of reaching the host. Opens
 * record each path and the descriptor it got, so that calls on a descriptor can be matched against
 * a path text. Stat results can be floored to a coarse time grid, and the reported wall clock can
 * be shifted.
 */
#include "platform/FaultHost.h"

#include <algorithm>
#include <memory>

namespace platform {

void FaultHost::FailNth(Operation operation, int nth, int error, std::string path_part) {
  // Here first and last are both nth, so only that one matching call fails; FailFrom leaves last
  // at -1, so every match from nth on fails.
  faults_.push_back({operation, nth, nth, error, std::move(path_part)});
}

void FaultHost::FailFrom(Operation operation, int nth, int error, std::string path_part) {
  faults_.push_back({operation, nth, -1, error, std::move(path_part)});
}

void FaultHost::Heal() { faults_.clear(); }

int FaultHost::OpensOf(const std::string& path_part) const {
  return static_cast<int>(
      std::count_if(opened_paths_.begin(), opened_paths_.end(),
                    [&](const std::string& path) { return path.find(path_part) != std::string::npos; }));
}

int FaultHost::Injected(Operation operation, const std::string& path) {
  // This count is made before any fault is checked, so calls that fail still count.
  ++calls_[operation];
  if (before_call) before_call(operation, path);
  for (Fault& fault : faults_) {
    if (fault.operation != operation) continue;
    if (!fault.path_part.empty() && path.find(fault.path_part) == std::string::npos) continue;
    // A fault counts only calls of its own kind whose path matches. The loop returns at the first
    // fault that fires, so faults listed after it do not see that call.
    ++fault.seen;
    if (fault.seen >= fault.first && (fault.last < 0 || fault.seen <= fault.last)) return fault.error;
  }
  return 0;
}

std::string FaultHost::PathOf(int fd) const {
  for (const auto& [open_fd, path] : open_fds_)
    if (open_fd == fd) return path;
  // An unknown descriptor gives an empty path, which only faults without a path part match.
  return "";
}

int FaultHost::Open(const std::string& path, OpenFlags flags, uint32_t mode) {
  if (int error = Injected(kOpen, path)) return -error;
  // The path is recorded once the call is past injection, whether or not the real open then
  // succeeds.
  opened_paths_.push_back(path);
  int fd = Real().Open(path, flags, mode);
  if (fd >= 0) open_fds_.emplace_back(fd, path);
  return fd;
}

int64_t FaultHost::Read(int fd, char* buffer, size_t size) {
  if (int error = Injected(kRead, PathOf(fd))) return -error;
  int64_t count = Real().Read(fd, buffer, size);
  // Only sequential reads add to BytesRead; ReadAt does not.
  if (count > 0) bytes_read_ += count;
  return count;
}

int64_t FaultHost::Write(int fd, const char* buffer, size_t size) {
  if (int error = Injected(kWrite, PathOf(fd))) return -error;
  return Real().Write(fd, buffer, size);
}

int64_t FaultHost::ReadAt(int fd, char* buffer, size_t size, int64_t offset) {
  if (int error = Injected(kRead, PathOf(fd))) return -error;
  return Real().ReadAt(fd, buffer, size, offset);
}

int64_t FaultHost::WriteAt(int fd, const char* buffer, size_t size, int64_t offset) {
  if (int error = Injected(kWrite, PathOf(fd))) return -error;
  return Real().WriteAt(fd, buffer, size, offset);
}

// Seek is never counted or failed, and neither are FileSystemType, RealPath, StatOpen, WallClockNs
// or User.
int64_t FaultHost::Seek(int fd, int64_t offset) { return Real().Seek(fd, offset); }

int FaultHost::Sync(int fd) {
  if (int error = Injected(kSync, PathOf(fd))) return -error;
  return Real().Sync(fd);
}

int FaultHost::Close(int fd) {
  // The descriptor is released before the injected error is chosen, so a failed close leaves
  // nothing open. The empty path means only faults without a path part match a close.
  std::erase_if(open_fds_, [fd](const auto& entry) { return entry.first == fd; });
  int result = Real().Close(fd);
  if (int error = Injected(kClose, "")) return -error;
  return result;
}

int FaultHost::Stat(const std::string& path, FileFacts* info) {
  if (int error = Injected(kStat, path)) return -error;
  int result = Real().Stat(path, info);
  if (result == 0) Coarsen(info);
  return result;
}

int FaultHost::StatLink(const std::string& path, FileFacts* info) {
  if (int error = Injected(kStatLink, path)) return -error;
  int result = Real().StatLink(path, info);
  if (result == 0) Coarsen(info);
  return result;
}

int FaultHost::FileSystemType(const std::string& path, long* type) {
  return Real().FileSystemType(path, type);
}

int64_t FaultHost::WallClockNs() { return Real().WallClockNs() + clock_offset_ns_; }

uint32_t FaultHost::User() { return Real().User(); }

void FaultHost::CoarseFileTimes(int64_t granularity_ns) {
  granularity_ns_ = granularity_ns;
  // The origin comes from the system host's clock, which ShiftWallClock does not move.
  granularity_origin_ns_ = SystemHost().WallClockNs();
}

void FaultHost::Coarsen(FileFacts* info) const {
  if (granularity_ns_ <= 0) return;
  auto floor = [this](int64_t& ns) {
    int64_t since = ns - granularity_origin_ns_;
    int64_t steps =
        since >= 0 ? since / granularity_ns_ : -((-since + granularity_ns_ - 1) / granularity_ns_);
    ns = granularity_origin_ns_ + steps * granularity_ns_;
  };
  floor(info->modified_ns);
  floor(info->changed_ns);
}

int FaultHost::Rename(const std::string& from, const std::string& to) {
  // Renames and links pass both names joined by a newline, so a path part can match either name.
  if (int error = Injected(kRename, from + "\n" + to)) return -error;
  return Real().Rename(from, to);
}

int FaultHost::Remove(const std::string& path) {
  if (int error = Injected(kRemove, path)) return -error;
  return Real().Remove(path);
}

int FaultHost::MakeFolder(const std::string& path) {
  if (int error = Injected(kMakeFolder, path)) return -error;
  return Real().MakeFolder(path);
}

int FaultHost::List(const std::string& folder, std::vector<std::string>* names) {
  if (int error = Injected(kList, folder)) return -error;
  return Real().List(folder, names);
}

int FaultHost::StatOpen(int fd, FileFacts* info) {
  int result = Real().StatOpen(fd, info);
  if (result == 0) Coarsen(info);
  return result;
}

int FaultHost::Truncate(int fd, int64_t length) {
  if (int error = Injected(kTruncate, PathOf(fd))) return -error;
  return Real().Truncate(fd, length);
}

int FaultHost::ChangeMode(int fd, uint32_t mode) {
  if (int error = Injected(kChmod, PathOf(fd))) return -error;
  return Real().ChangeMode(fd, mode);
}

int FaultHost::ChangeOwner(int fd, uint32_t owner, uint32_t group) {
  if (int error = Injected(kChown, PathOf(fd))) return -error;
  return Real().ChangeOwner(fd, owner, group);
}

int FaultHost::Link(const std::string& from, const std::string& to) {
  if (int error = Injected(kLink, from + "\n" + to)) return -error;
  return Real().Link(from, to);
}

int FaultHost::RealPath(const std::string& path, std::string* real) { return Real().RealPath(path, real); }

int FaultHost::Lock(int fd) {
  if (int error = Injected(kLock, PathOf(fd))) return -error;
  return Real().Lock(fd);
}

// ---- Power-loss mode (the model: platform/PowerLoss.h) ----

Host& FaultHost::Real() { return power_ ? static_cast<Host&>(*power_) : SystemHost(); }

void FaultHost::CutPowerAt(const std::string& root, long crash_at) {
  power_ = std::make_unique<PowerLossHost>(root, crash_at);
}

void FaultHost::RestorePower() {
  // Without the power-loss mode running, this does nothing.
  if (!power_) return;
  power_->RestorePower();
  power_.reset();
}

}  // namespace platform
