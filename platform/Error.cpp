/*
 * Turns the parts of a failure into the one message of platform::Error, and names host error
 * numbers in the system's own words. Any number without a case of its own gets the C library's
 * strerror text.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string Compose(const std::string& operation, const std::string& path, const std::string& reason,
                    const std::string& host_path) {
  // With operation "rename", path "C:\T\x.TMP", reason "path not found" and host path "/h/x.TMP",
  // the text is "rename: path not found: C:\T\x.TMP (/h/x.TMP)"; an empty path or host path drops
  // its part.
  std::string text = operation + ": " + reason;
  if (!path.empty()) text += ": " + path;
  if (!host_path.empty()) text += " (" + host_path + ")";
  return text;
}

}  // namespace

Error::Error(std::string operation, std::string path, std::string reason, std::string host_path,
             int error_number)
    : std::runtime_error(Compose(operation, path, reason, host_path)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)),
      host_path_(std::move(host_path)),
      error_number_(error_number) {}

std::string ReasonOf(int error_number) {
  switch (error_number) {
    case ENOENT: return "file not found";
    case ENOTDIR: return "path not found";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a folder";
    case ENOSPC: return "disk full";
    case EEXIST: return "file already exists";
    case EMFILE:
    case ENFILE: return "too many open files";
    case EIO: return "input/output error";
    case EBUSY: return "in use by another program";
    default: return std::strerror(error_number);
  }
}

}  // namespace platform
