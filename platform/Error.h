#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one error type of the system. File-layer failures carry the operation,
// the Windows path, the host's reason and the host path of the same file
// (what a user opens in a terminal): "rename: path not found: C:\T\x.TMP
// (/home/u/nuvik/C/T/x.TMP)". Failures of the system's own rules (an invalid
// argument, an overflow, a program that cannot be started) use the same type,
// with an empty path where no file is involved.
//
// The reason is text for people. A program that acts on the kind of failure
// asks error_number(), never the words of reason() or what().
class Error : public std::runtime_error {
 public:
  Error(std::string operation, std::string path, std::string reason, std::string host_path = "",
        int error_number = 0);

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  const std::string& host_path() const { return host_path_; }
  // The host's error number (errno: ENOENT, EACCES, ENOSPC, ...) of the host
  // call that failed, or of the host's limit that the system met in its
  // stead: EEXIST when no free swap name could be claimed, EAGAIN when the
  // writers' lock stayed taken, EMFILE when all 255 file serials are in use.
  // 0 when the system's own rules refused (an invalid argument, an overflow,
  // a file planted at a swap name, a lock file that is no regular file) or a
  // file ended sooner than it was read.
  int error_number() const { return error_number_; }

 private:
  std::string operation_;
  std::string path_;
  std::string reason_;
  std::string host_path_;
  int error_number_;
};

// Text of a host error number, as the system reports it ("file not found").
std::string ReasonOf(int error_number);

}  // namespace platform
