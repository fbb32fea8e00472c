/*
 * Implements the path helpers declared in the path headers: settling a path's words, choosing the
 * reason a file is missing, testing folder containment, making a Windows path absolute, resolving
 * links and spotting a drive.
 */
#include "platform/PathRules.h"

#include <algorithm>
#include <cerrno>

#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/Text.h"

// The rules of paths that both hosts share.
namespace platform {

std::vector<std::string> SettledComponents(const std::string& path, std::string_view separators) {
  std::vector<std::string> parts;
  // The loop runs while start equals the size, so a part after the last separator is seen; empty
  // parts are skipped. For "a\..\b", "a" is pushed, ".." pops it and "b" is pushed, giving {"b"}.
  // A ".." with nothing before it is dropped.
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find_first_of(separators, start), path.size());
    std::string_view part(path.data() + start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string MissingFileReason(const std::string& host_path) {
  FileFacts info;
  // With no '/', find_last_of gives npos and substr keeps the whole path; "/x" gives an empty
  // folder and so the ENOENT reason.
  std::string folder = host_path.substr(0, host_path.find_last_of('/'));
  return !folder.empty() && CurrentHost().Stat(folder, &info) < 0 ? "path not found" : ReasonOf(ENOENT);
}

bool IsWithinFolder(const std::string& folder, const std::string& host_path) {
  if (folder == "/") return true;
  // "/" is handled on its own because "/" followed by another '/' never occurs. Reading
  // host_path[folder.size()] is in range: when the paths differ and the prefix matches, host_path
  // is longer.
  return host_path == folder || (StartsWith(host_path, folder) && host_path[folder.size()] == '/');
}

std::string AbsolutePath(const std::string& windows_path) {
  if (HasDrive(windows_path)) return windows_path;
  std::string program = ProgramDirectory();
  if (!windows_path.empty() && (windows_path[0] == '\\' || windows_path[0] == '/'))
    return program.substr(0, 2) + windows_path;
  return program + "\\" + windows_path;
}

std::string WithoutLinks(const std::string& host_path) {
  std::string real;
  return CurrentHost().RealPath(host_path, &real) == 0 ? real : host_path;
}

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace platform
