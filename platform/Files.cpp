#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr int kMaxSerial = 255;
constexpr size_t kChunk = 64 * 1024;
// After a seek the caller usually wants one line: read little, then more.
constexpr size_t kFirstChunk = 1024;

std::array<bool, kMaxSerial + 1> serial_taken{};

int TakeSerial(const std::string& path) {
  for (int serial = 1; serial <= kMaxSerial; ++serial) {
    if (!serial_taken[serial]) {
      serial_taken[serial] = true;
      return serial;
    }
  }
  throw Error("open", path, "too many open files (255 at most)");
}

bool StatRegular(const std::string& host_path, struct stat* info) {
  return CurrentHost().Stat(host_path, info) == 0 && S_ISREG(info->st_mode);
}

std::string HostName(const std::string& host_path) {
  return host_path.substr(host_path.find_last_of('/') + 1);
}

void Check(long result, const char* operation, const std::string& path) {
  if (result < 0) throw Error(operation, path, ReasonOf(static_cast<int>(-result)), ToHost(path));
}

// Raises the failure of a rename. When the host reports a missing file, the
// error names the one that is missing: the file renamed, or the folder it was
// to go to. Other failures name `shown`.
void CheckRename(int result, const std::string& from, const std::string& to, const std::string& shown) {
  if (result != -ENOENT) return Check(result, "rename", shown);
  std::string host_from = ToHost(from);
  struct stat info;
  if (CurrentHost().Stat(host_from, &info) < 0)
    throw Error("rename", from, MissingFileReason(host_from), host_from);
  std::string host_to = ToHost(to);
  throw Error("rename", to, MissingFileReason(host_to), host_to);
}

void CopyFile(const std::string& from, const std::string& to) {
  TextFile source(from, TextFile::Mode::kRead);
  TextFile target(to, TextFile::Mode::kCreate);
  try {
    std::string chunk;
    while (source.ReadChunk(chunk)) target.Write(chunk);
    target.Close(true);
  } catch (...) {
    target.Close();
    CurrentHost().Remove(ToHost(to));
    throw;
  }
}

}  // namespace

int OpenFileCount() {
  int count = 0;
  for (int serial = 1; serial <= kMaxSerial; ++serial) count += serial_taken[serial] ? 1 : 0;
  return count;
}

bool FileExists(const std::string& path) {
  std::string host_path = ToHost(path);
  struct stat info;
  return StatRegular(host_path, &info) && HostName(host_path)[0] != '.';
}

std::optional<Stamp> StampOf(const std::string& path) {
  std::string host_path = ToHost(path);
  struct stat info;
  if (!StatRegular(host_path, &info) || HostName(host_path)[0] == '.') return std::nullopt;
  return Stamp{static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
               static_cast<int64_t>(info.st_size)};
}

std::string ModifiedText(const std::string& path) {
  struct stat info;
  Check(CurrentHost().Stat(ToHost(path), &info), "stat", path);
  tm local;
  localtime_r(&info.st_mtim.tv_sec, &local);
  return DefaultDateTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

int64_t FileLength(const std::string& path) {
  struct stat info;
  Check(CurrentHost().Stat(ToHost(path), &info), "length", path);
  if (S_ISDIR(info.st_mode)) throw Error("length", path, ReasonOf(EISDIR), ToHost(path));
  return static_cast<int64_t>(info.st_size);
}

std::string ListedName(const std::string& path) {
  if (!FileExists(path)) return "";
  return HostName(ToHost(path));
}

void DeleteFile(const std::string& path) { Check(CurrentHost().Remove(ToHost(path)), "delete", path); }

void MoveFile(const std::string& from, const std::string& to) {
  int result = CurrentHost().Rename(ToHost(from), ToHost(to));
  if (result == -EXDEV) {
    CopyFile(from, to);
    try {
      DeleteFile(from);
    } catch (...) {
      CurrentHost().Remove(ToHost(to));
      throw;
    }
    return;
  }
  CheckRename(result, from, to, from);
}

void ReplaceFile(const std::string& replacement, const std::string& path) {
  CheckRename(CurrentHost().Rename(ToHost(replacement), ToHost(path)), replacement, path, path);
}

TextFile::TextFile(const std::string& path, Mode mode) : path_(path), chunk_(kChunk) {
  int flags = 0;
  switch (mode) {
    case Mode::kRead: flags = O_RDONLY; break;
    case Mode::kAppend: flags = O_RDWR | O_CREAT | O_APPEND; break;
    case Mode::kCreate: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::kUpdate: flags = O_RDWR; break;
  }
  serial_ = TakeSerial(path);
  std::string host_path = ToHost(path);
  int fd = CurrentHost().Open(host_path, flags, 0666);
  if (fd < 0) {
    serial_taken[serial_] = false;
    throw Error("open", path, fd == -ENOENT ? MissingFileReason(host_path) : ReasonOf(-fd), host_path);
  }
  fd_ = fd;
}

TextFile::~TextFile() {
  if (fd_ >= 0) CurrentHost().Close(fd_);
  if (serial_ != 0) serial_taken[serial_] = false;
}

bool TextFile::Fill() {
  if (at_end_) return false;
  buffer_.resize(chunk_);
  chunk_ = std::min(chunk_ * 2, kChunk);
  ssize_t count = CurrentHost().Read(fd_, buffer_.data(), buffer_.size());
  Check(count, "read", path_);
  buffer_.resize(static_cast<size_t>(count));
  position_ = 0;
  if (count == 0) at_end_ = true;
  return count > 0;
}

bool TextFile::ReadLine(std::string& line) {
  line.clear();
  bool took_any = false;
  for (;;) {
    if (position_ >= buffer_.size() && !Fill()) {
      last_line_ended_ = false;
      return took_any;
    }
    size_t cr = buffer_.find('\r', position_);
    size_t end = cr == std::string::npos ? buffer_.size() : cr;
    line.append(buffer_, position_, end - position_);
    offset_ += static_cast<int64_t>(end - position_);
    position_ = end;
    took_any = true;
    if (cr == std::string::npos) continue;
    ++position_;
    ++offset_;
    if (position_ >= buffer_.size()) Fill();
    if (position_ < buffer_.size() && buffer_[position_] == '\n') {
      ++position_;
      ++offset_;
    }
    last_line_ended_ = true;
    return true;
  }
}

bool TextFile::ReadChunk(std::string& chunk) {
  if (position_ >= buffer_.size() && !Fill()) return false;
  chunk.assign(buffer_, position_);
  offset_ += static_cast<int64_t>(buffer_.size() - position_);
  position_ = buffer_.size();
  return true;
}

void TextFile::SeekTo(int64_t offset) {
  off_t result = CurrentHost().Seek(fd_, static_cast<off_t>(offset));
  Check(result, "seek", path_);
  buffer_.clear();
  chunk_ = kFirstChunk;
  position_ = 0;
  offset_ = offset;
  at_end_ = false;
}

void TextFile::Write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kChunk) Flush();
}

void TextFile::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t count = CurrentHost().Write(fd_, pending_.data() + done, pending_.size() - done);
    if (count < 0) {
      pending_.clear();
      Check(count, "write", path_);
    }
    done += static_cast<size_t>(count);
  }
  pending_.clear();
}

char TextFile::ReadByteAt(int64_t offset) {
  char byte = 0;
  ssize_t count = CurrentHost().ReadAt(fd_, &byte, 1, static_cast<off_t>(offset));
  Check(count, "read", path_);
  if (count == 0) throw Error("read", path_, "read past the end of the file", ToHost(path_));
  return byte;
}

void TextFile::WriteByteAt(int64_t offset, char byte) {
  Check(CurrentHost().WriteAt(fd_, &byte, 1, static_cast<off_t>(offset)), "write", path_);
}

void TextFile::Close(bool durable) {
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    Flush();
    if (durable) Check(CurrentHost().Sync(fd), "sync", path_);
  } catch (...) {
    fd_ = -1;
    CurrentHost().Close(fd);
    serial_taken[serial_] = false;
    serial_ = 0;
    throw;
  }
  fd_ = -1;
  int result = CurrentHost().Close(fd);
  serial_taken[serial_] = false;
  serial_ = 0;
  Check(result, "close", path_);
}

}  // namespace platform
