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
class Error : public std::runtime_error {
 public:
  Error(std::string operation, std::string path, std::string reason, std::string host_path = "");

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  const std::string& host_path() const { return host_path_; }

 private:
  std::string operation_;
  std::string path_;
  std::string reason_;
  std::string host_path_;
};

// Text of a host error number, as the system reports it ("file not found").
std::string ReasonOf(int error_number);

}  // namespace platform
