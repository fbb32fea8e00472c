#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileFacts.h"
#include "platform/Stamp.h"

// Files by Windows path. Every failure of the host raises platform::Error
// naming the operation, the Windows path and the reason.
namespace platform {

// Whether the path names a regular file (links followed) whose name does not
// begin with ".": folders and hidden files do not count.
bool FileExists(const std::string& path);

// Why FileExists says no, from one look at the path: the text of an Error
// under `operation` with the reason "file not found" ("path not found" when
// its folder is missing too), "a folder", "a hidden file" or "not a regular
// file"; "" when the file exists.
std::string WhyNoFile(const std::string& operation, const std::string& path);

// What a file that is not a regular one is, for a refusal that names it:
// "a folder", "a FIFO", "a block device", "a character device", "a socket";
// "not a regular file" for any other kind.
std::string KindOfSpecialFile(FileKind kind);

// The reason given for a file of `kind` that is no regular file, where only
// a regular file will do: "a FIFO, not a regular file" and so on.
std::string NotRegularReason(FileKind kind);

// The stamp of an existing file; none for a file that does not exist.
std::optional<Stamp> StampOf(const std::string& path);

// An existing file's host path and stamp from one look, so that the file can
// be opened without mapping its path again.
struct FileLook {
  std::string host_path;
  Stamp stamp;
};
std::optional<FileLook> LookAt(const std::string& path);

// The file's modification date and time in local time, in the default text
// form of a date-time value (M/D/YYYY h:mm:ss AM); raises for a missing file.
std::string ModifiedText(const std::string& path);

// The length of the file; raises for a missing file and for anything but a
// regular file (a folder, a FIFO, a device).
int64_t FileLength(const std::string& path);

// The file's name as stored on disk (letter case included), or "" when no
// file exists at the path.
std::string ListedName(const std::string& path);

void DeleteFile(const std::string& path);

// Renames `from` to `to`; across file systems the file is copied completely
// first and the original removed only then.
void MoveFile(const std::string& from, const std::string& to);

// Replaces `path` by `replacement` in one step (both on the same folder).
void ReplaceFile(const std::string& replacement, const std::string& path);

// An open file with its file serial: the lowest number from 1 to 255 that no
// other file of the program holds open. Lines end at CR LF or at a lone CR; a
// lone LF is an ordinary character; the last line may lack its end.
class TextFile {
 public:
  enum class Mode {
    kRead,    // existing file, reading
    kAppend,  // created when absent, writes go to the end, bytes can be read
    kCreate,  // created or emptied, writing
    kUpdate,  // existing file, reading and writing bytes in place
  };

  TextFile(const std::string& path, Mode mode);
  // Opens the host file `host_path` with `flags` and, for a file it makes,
  // the permission bits `mode`; errors name the Windows path `path`.
  TextFile(const std::string& path, const std::string& host_path, OpenFlags flags, unsigned mode);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  int serial() const { return serial_; }
  const std::string& path() const { return path_; }

  // Reads the next line without its end; false at the end of the file.
  bool ReadLine(std::string& line);
  // Reads the next piece of the file as it stands; false at the end.
  bool ReadChunk(std::string& chunk);
  // Reads the rest of the file.
  std::string ReadRest();
  // Reads at most `size` bytes of what follows into `buffer` (what is
  // buffered first); 0 at the end of the file.
  size_t ReadInto(char* buffer, size_t size);
  // The byte offset of the next line that ReadLine will return.
  int64_t Offset() const { return offset_; }
  // Continues reading at byte `offset`, which must be the start of a line.
  void SeekTo(int64_t offset);
  // True when the last line that ReadLine returned ended with a line end.
  bool LastLineEnded() const { return last_line_ended_; }
  // Lets ReadLine go on past the end it met: lines that another program
  // appended since then are read too.
  void ReadOn() { at_end_ = false; }

  void Write(std::string_view text);
  char ReadByteAt(int64_t offset);
  // Reads `size` bytes at `offset` (fewer at the end of the file).
  std::string ReadAt(int64_t offset, size_t size);
  // Writes `bytes` at `offset` in one call.
  void WriteAt(int64_t offset, std::string_view bytes);

  // The stamp and the host's facts of the open file itself, whatever its
  // path names meanwhile.
  Stamp StampNow();
  FileFacts Facts();
  // Writes what is buffered and asks the host to keep it.
  void Sync();
  // Cuts the file to `length` bytes.
  void Truncate(int64_t length);
  // Gives the file a mode and an owner (as far as the host lets this user).
  void ChangeMode(unsigned mode);
  void ChangeOwner(unsigned owner, unsigned group);

  // Writes what is buffered, asks the host to keep it (sync) when `durable`,
  // and closes; the destructor closes without raising.
  void Close(bool durable = false);

 private:
  void OpenHost(const std::string& host_path, OpenFlags flags, unsigned mode);
  bool Fill();
  void Flush();
  void WriteAll(std::string_view bytes);

  std::string path_;
  int fd_ = -1;
  int serial_ = 0;
  std::string buffer_;
  size_t chunk_;  // the next read's size: small after a seek, growing
  size_t position_ = 0;
  int64_t offset_ = 0;
  bool at_end_ = false;
  bool last_line_ended_ = true;
  std::string pending_;
};

// Raises the one error type for a failed host call (`result` < 0: -errno),
// naming the operation, the Windows path and its host path.
void CheckHostResult(long result, const char* operation, const std::string& path);

// Asks the host to keep the entries of the folder that holds `host_path`
// (a created, renamed or deleted name).
void SyncFolderOf(const std::string& host_path);
// The same without raising: 0, or the failing call's -errno, with
// `operation` naming that call ("open" or "sync").
int TrySyncFolderOf(const std::string& host_path, std::string& operation);

// The stamp of the facts a host gave about a file, just now.
Stamp StampOfFacts(const FileFacts& info);

// Lines of a text held in memory, read by the rules of TextFile::ReadLine.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool ReadLine(std::string& line);
  // The same as views of the text: the line, and its line end ("\r\n", "\r",
  // or "" for a last line that lacks one).
  bool ReadLine(std::string_view& line, std::string_view& end);
  int64_t Offset() const { return static_cast<int64_t>(position_); }
  void SeekTo(int64_t offset) { position_ = static_cast<size_t>(offset); }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// The count of a file's lines as the store counts them (CountLines, the
// explorer's progress): the lines read, less one when the last line read is
// empty, since a last line end does not begin a line. Counting may go on
// from `read` lines known already.
class LineCount {
 public:
  explicit LineCount(long read = 0) : read_(read) {}
  void Saw(std::string_view line) {
    ++read_;
    last_empty_ = line.empty();
  }
  long Read() const { return read_; }
  long Lines() const { return last_empty_ ? read_ - 1 : read_; }

 private:
  long read_;
  bool last_empty_ = false;
};

// The file serial that a file opened now would take (0: none is free).
int NextFileSerial();

// Number of files the program holds open now.
int OpenFileCount();

}  // namespace platform
