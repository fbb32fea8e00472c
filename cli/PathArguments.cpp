#include "cli/PathArguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace cli {

namespace {

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    int error = errno;
    if (error != ERANGE) throw platform::Error("getcwd", "", platform::ReasonOf(error), "", error);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// `argument` as an absolute host path whose "." and ".." are settled, as a
// shell's "cd" settles them; ".." at "/" stays at "/".
std::string AbsoluteHostPath(const std::string& argument) {
  std::string path = argument[0] == '/' ? argument : CurrentFolder() + "/" + argument;
  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
  }
  std::string absolute;
  for (const std::string& part : parts) absolute += "/" + part;
  return absolute.empty() ? "/" : absolute;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsHostPath(const std::string& argument) {
  return argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
         argument == "." || argument == "..";
}

std::string DrivePath(const std::string& argument) {
  if (!IsHostPath(argument)) return argument;
  std::string host = AbsoluteHostPath(argument);
  std::string windows = platform::ToWindows(host);
  std::string z_folder = platform::DriveFolder('Z');
  if (windows[0] != 'Z' || z_folder == "/") return windows;
  // Z: is a folder of its own: only what lies below it has a Z: form.
  if (!platform::IsWithinFolder(z_folder, host))
    throw platform::Error("map", argument, "no drive holds this host path", host);
  std::string rest = host.substr(z_folder.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "Z:" + (rest.empty() ? std::string("\\") : rest);
}

std::string DriveWithoutSeparator(const std::string& argument) {
  if (argument.size() < 3 || !IsDriveLetter(argument[0]) || argument[1] != ':' || argument[2] == '\\' ||
      argument[2] == '/')
    return "";
  return argument + " has no \"\\\" after \"" + argument.substr(0, 2) +
         "\": a shell drops the backslashes of a path that is not quoted; write it in quotes, as "
         "'C:\\Data\\bank'";
}

std::string TakePathArgument(const std::string& argument, std::ostream& warnings, const std::string& prefix) {
  if (std::string warning = DriveWithoutSeparator(argument); !warning.empty())
    warnings << prefix << "warning: " << warning << "\n";
  return DrivePath(argument);
}

}  // namespace cli
