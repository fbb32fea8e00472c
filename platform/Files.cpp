#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Memory.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// Where the line that begins at `position` of `text` stops, and where the
// next begins: a line ends at CR LF or at a lone CR, and a lone LF is an
// ordinary character. Without a CR the line runs to the end of the text.
struct LineSpan {
  size_t stop, next;
};
LineSpan NextLineSpan(std::string_view text, size_t position) {
  size_t cr = text.find('\r', position);
  if (cr == std::string_view::npos) return {text.size(), text.size()};
  return {cr, cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1};
}

constexpr int kMaxSerial = 255;
// Reads start small, since most look for something near the top, and grow
// to large blocks for the long scans.
constexpr size_t kChunk = 1024 * 1024;
constexpr size_t kOpeningChunk = 4 * 1024;
constexpr size_t kWriteChunk = 64 * 1024;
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
  throw Error("open", path, "too many open files (255 at most)", ToHost(path), EMFILE);
}

std::string HostName(const std::string& host_path) {
  return host_path.substr(host_path.find_last_of('/') + 1);
}

void Check(long result, const char* operation, const std::string& path) {
  CheckHostResult(result, operation, path);
}

// Raises the failure of a rename. When the host reports a missing file, the
// error names the one that is missing: the file renamed, or the folder it was
// to go to. Other failures name `shown`.
void CheckRename(int result, const std::string& from, const std::string& to, const std::string& shown) {
  if (result != -ENOENT) return Check(result, "rename", shown);
  std::string host_from = ToHost(from);
  FileFacts info;
  if (CurrentHost().Stat(host_from, &info) < 0)
    throw Error("rename", from, MissingFileReason(host_from), host_from, ENOENT);
  std::string host_to = ToHost(to);
  throw Error("rename", to, MissingFileReason(host_to), host_to, ENOENT);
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

void CheckHostResult(long result, const char* operation, const std::string& path) {
  if (result < 0) {
    auto error_number = static_cast<int>(-result);
    throw Error(operation, path, ReasonOf(error_number), ToHost(path), error_number);
  }
}

int NextFileSerial() {
  for (int serial = 1; serial <= kMaxSerial; ++serial)
    if (!serial_taken[serial]) return serial;
  return 0;
}

int OpenFileCount() {
  int count = 0;
  for (int serial = 1; serial <= kMaxSerial; ++serial) count += serial_taken[serial] ? 1 : 0;
  return count;
}

// A look at the path that counts only an existing file (the exists rule).
bool LookAtFile(const std::string& path, HostLook* look) {
  *look = LookUp(path);
  return look->exists && look->info.IsRegular() && HostName(look->path)[0] != '.';
}

std::string KindOfSpecialFile(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return "a folder";
    case FileKind::kFifo: return "a FIFO";
    case FileKind::kBlockDevice: return "a block device";
    case FileKind::kCharacterDevice: return "a character device";
    case FileKind::kSocket: return "a socket";
    case FileKind::kRegular:
    case FileKind::kSymlink:
    case FileKind::kOther: break;
  }
  return "not a regular file";
}

std::string NotRegularReason(FileKind kind) {
  std::string text = KindOfSpecialFile(kind);
  return text == "not a regular file" ? text : text + ", not a regular file";
}

bool FileExists(const std::string& path) {
  HostLook look;
  return LookAtFile(path, &look);
}

std::string WhyNoFile(const std::string& operation, const std::string& path) {
  HostLook look;
  if (LookAtFile(path, &look)) return "";
  std::string reason = !look.exists                    ? MissingFileReason(look.path)
                       : look.info.IsFolder()          ? "a folder"
                       : !look.info.IsRegular()        ? NotRegularReason(look.info.kind)
                       : HostName(look.path)[0] == '.' ? "a hidden file"
                                                       : "not a regular file";
  return Error(operation, path, reason, look.path).what();
}

Stamp StampOfFacts(const FileFacts& info) {
  Stamp stamp;
  stamp.modified_ns = info.modified_ns;
  stamp.length = info.size;
  stamp.device = info.device;
  stamp.inode = info.inode;
  stamp.changed_ns = info.changed_ns;
  constexpr auto kSettledNs = static_cast<int64_t>(kSettledSeconds * 1e9);
  stamp.settled = CurrentHost().WallClockNs() - std::max(stamp.modified_ns, stamp.changed_ns) >= kSettledNs;
  return stamp;
}

std::optional<Stamp> StampOf(const std::string& path) {
  HostLook look;
  if (!LookAtFile(path, &look)) return std::nullopt;
  return StampOfFacts(look.info);
}

std::optional<FileLook> LookAt(const std::string& path) {
  HostLook look;
  if (!LookAtFile(path, &look)) return std::nullopt;
  return FileLook{look.path, StampOfFacts(look.info)};
}

int TrySyncFolderOf(const std::string& host_path, std::string& operation) {
  size_t slash = host_path.find_last_of('/');
  std::string folder = slash == 0 ? "/" : host_path.substr(0, slash);
  Host& host = CurrentHost();
  operation = "open";
  int fd = host.Open(folder, kOpenRead | kOpenFolder, 0);
  if (fd < 0) return fd;
  operation = "sync";
  int result = host.Sync(fd);
  host.Close(fd);
  return result < 0 ? result : 0;
}

void SyncFolderOf(const std::string& host_path) {
  std::string operation;
  int result = TrySyncFolderOf(host_path, operation);
  size_t slash = host_path.find_last_of('/');
  Check(result, operation.c_str(), ToWindows(slash == 0 ? "/" : host_path.substr(0, slash)));
}

std::string ModifiedText(const std::string& path) {
  FileFacts info;
  Check(CurrentHost().Stat(ToHost(path), &info), "stat", path);
  tm local;
  auto seconds = static_cast<time_t>(info.modified_ns / 1'000'000'000);
  if (info.modified_ns % 1'000'000'000 < 0) --seconds;  // the second it falls in, before 1970 too
  localtime_r(&seconds, &local);
  return DefaultDateTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

int64_t FileLength(const std::string& path) {
  HostLook look = LookUp(path);
  if (!look.exists) {
    FileFacts info;
    Check(CurrentHost().Stat(look.path, &info), "length", path);
  }
  if (look.info.IsFolder()) throw Error("length", path, ReasonOf(EISDIR), look.path, EISDIR);
  if (!look.info.IsRegular()) throw Error("length", path, NotRegularReason(look.info.kind), look.path);
  return look.info.size;
}

std::string ListedName(const std::string& path) {
  HostLook look;
  return LookAtFile(path, &look) ? HostName(look.path) : "";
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

TextFile::TextFile(const std::string& path, Mode mode) : path_(path), chunk_(kOpeningChunk) {
  OpenFlags flags = 0;
  switch (mode) {
    case Mode::kRead: flags = kOpenRead; break;
    case Mode::kAppend: flags = kOpenReadWrite | kOpenCreate | kOpenAppend; break;
    case Mode::kCreate: flags = kOpenWrite | kOpenCreate | kOpenTruncate; break;
    case Mode::kUpdate: flags = kOpenReadWrite; break;
  }
  OpenHost(ToHost(path), flags, 0666);
}

TextFile::TextFile(const std::string& path, const std::string& host_path, OpenFlags flags, unsigned mode)
    : path_(path), chunk_(kOpeningChunk) {
  OpenHost(host_path, flags, mode);
}

void TextFile::OpenHost(const std::string& host_path, OpenFlags flags, unsigned mode) {
  serial_ = TakeSerial(path_);
  // Only a regular file is ever read or written: a FIFO would block the open
  // or hand our bytes to its reader, a device would be read for ever or
  // overwritten. The open does not wait (which means nothing to a regular
  // file), and the file opened is looked at before any byte moves.
  Host& host = CurrentHost();
  int fd = host.Open(host_path, flags | kOpenNoWait, mode);
  FileFacts facts;
  int looked = fd < 0 ? fd : host.StatOpen(fd, &facts);
  if (looked < 0 || !facts.IsRegular()) {
    if (fd >= 0) host.Close(fd);
    serial_taken[serial_] = false;
    serial_ = 0;
    // A device node that names no device fails the open itself: its kind
    // is the reason to give all the same.
    if (looked < 0 && ((looked != -ENXIO && looked != -ENODEV) || host.Stat(host_path, &facts) < 0))
      throw Error("open", path_, looked == -ENOENT ? MissingFileReason(host_path) : ReasonOf(-looked),
                  host_path, -looked);
    throw Error("open", path_, NotRegularReason(facts.kind), host_path, 0);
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
  int64_t count = CurrentHost().Read(fd_, buffer_.data(), buffer_.size());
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
    LineSpan span = NextLineSpan(buffer_, position_);
    line.append(buffer_, position_, span.stop - position_);
    offset_ += static_cast<int64_t>(span.next - position_);
    position_ = span.next;
    took_any = true;
    if (span.stop == buffer_.size()) continue;  // no CR here: the line goes on
    // A CR that ends what is buffered: its LF, if any, comes with the next piece.
    if (span.next == span.stop + 1 && position_ == buffer_.size() && Fill() && buffer_[position_] == '\n') {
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

size_t TextFile::ReadInto(char* buffer, size_t size) {
  size_t count = 0;
  if (position_ < buffer_.size()) {
    count = std::min(size, buffer_.size() - position_);
    std::memcpy(buffer, buffer_.data() + position_, count);
    position_ += count;
  } else if (!at_end_) {
    int64_t read = CurrentHost().Read(fd_, buffer, size);
    Check(read, "read", path_);
    count = static_cast<size_t>(read);
    if (count == 0) at_end_ = true;
  }
  offset_ += static_cast<int64_t>(count);
  return count;
}

std::string TextFile::ReadRest() {
  // Sized for the file as it stands, and read straight into place.
  int64_t expected = std::max<int64_t>(Facts().size - offset_, 0);
  std::string rest;
  rest.reserve(static_cast<size_t>(expected) + 1);
  PreferLargePages(rest.data(), rest.capacity());
  rest.resize(static_cast<size_t>(expected) + 1);
  size_t used = 0;
  for (;;) {
    if (used == rest.size()) rest.resize(rest.size() * 2);
    size_t count = ReadInto(rest.data() + used, rest.size() - used);
    if (count == 0) break;
    used += count;
  }
  rest.resize(used);
  return rest;
}

bool TextLines::ReadLine(std::string& line) {
  std::string_view view, end;
  if (!ReadLine(view, end)) {
    line.clear();
    return false;
  }
  line.assign(view);
  return true;
}

bool TextLines::ReadLine(std::string_view& line, std::string_view& end) {
  if (position_ >= text_.size()) return false;
  LineSpan span = NextLineSpan(text_, position_);
  line = text_.substr(position_, span.stop - position_);
  end = text_.substr(span.stop, span.next - span.stop);
  position_ = span.next;
  return true;
}

void TextFile::SeekTo(int64_t offset) {
  int64_t result = CurrentHost().Seek(fd_, offset);
  Check(result, "seek", path_);
  buffer_.clear();
  chunk_ = kFirstChunk;
  position_ = 0;
  offset_ = offset;
  at_end_ = false;
}

void TextFile::Write(std::string_view text) {
  // A large piece goes to the host as it stands, after what is pending,
  // instead of being copied into the pending bytes first.
  if (text.size() >= kWriteChunk) {
    Flush();
    WriteAll(text);
    return;
  }
  pending_.append(text);
  if (pending_.size() >= kWriteChunk) Flush();
}

void TextFile::Flush() {
  // Nothing stays pending after a failed write either.
  std::string pending;
  pending.swap(pending_);
  WriteAll(pending);
  pending.clear();
  pending_.swap(pending);  // the room is used again
}

void TextFile::WriteAll(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t count = CurrentHost().Write(fd_, bytes.data() + done, bytes.size() - done);
    Check(count, "write", path_);
    done += static_cast<size_t>(count);
  }
}

char TextFile::ReadByteAt(int64_t offset) {
  char byte = 0;
  int64_t count = CurrentHost().ReadAt(fd_, &byte, 1, offset);
  Check(count, "read", path_);
  if (count == 0) throw Error("read", path_, "read past the end of the file", ToHost(path_));
  return byte;
}

std::string TextFile::ReadAt(int64_t offset, size_t size) {
  std::string bytes(size, '\0');
  size_t done = 0;
  while (done < size) {
    int64_t count =
        CurrentHost().ReadAt(fd_, bytes.data() + done, size - done, offset + static_cast<int64_t>(done));
    Check(count, "read", path_);
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  bytes.resize(done);
  return bytes;
}

void TextFile::WriteAt(int64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t count = CurrentHost().WriteAt(fd_, bytes.data() + done, bytes.size() - done,
                                          offset + static_cast<int64_t>(done));
    Check(count, "write", path_);
    done += static_cast<size_t>(count);
  }
}

FileFacts TextFile::Facts() {
  FileFacts info;
  Check(CurrentHost().StatOpen(fd_, &info), "stat", path_);
  return info;
}

Stamp TextFile::StampNow() { return StampOfFacts(Facts()); }

void TextFile::Sync() {
  Flush();
  Check(CurrentHost().Sync(fd_), "sync", path_);
}

void TextFile::Truncate(int64_t length) { Check(CurrentHost().Truncate(fd_, length), "truncate", path_); }

void TextFile::ChangeMode(unsigned mode) { Check(CurrentHost().ChangeMode(fd_, mode), "chmod", path_); }

void TextFile::ChangeOwner(unsigned owner, unsigned group) {
  int result = CurrentHost().ChangeOwner(fd_, owner, group);
  // A user who may write a file of another's may not give a file away: the
  // group is kept where the user belongs to it, the owner becomes the user.
  if (result == -EPERM) result = CurrentHost().ChangeOwner(fd_, kKeepOwner, group);
  if (result == -EPERM) return;
  Check(result, "chown", path_);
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
