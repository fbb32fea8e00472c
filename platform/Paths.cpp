#include "platform/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/PathRules.h"
#include "platform/Text.h"

namespace platform {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

char UpperLetter(char c) { return static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c); }

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    int error = errno;
    if (error != ERANGE) throw Error("getcwd", "", ReasonOf(error), "", error);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Creates a drive folder below the root, and the root itself, when missing.
void EnsureFolder(const std::string& host_folder) {
  Host& host = CurrentHost();
  FileFacts info;
  if (host.Stat(host_folder, &info) == 0) return;
  size_t slash = host_folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) EnsureFolder(host_folder.substr(0, slash));
  int result = host.MakeFolder(host_folder);
  if (result < 0 && result != -EEXIST)
    throw Error("mkdir", ToWindows(host_folder), ReasonOf(-result), host_folder, -result);
}

// The entry of `folder` named `name`: exact when it exists, else the first
// (in byte order) that matches without regard to case, else `name` itself.
// `info` receives the entry's facts and `found` whether it exists.
std::string MatchFolderEntry(const std::string& folder, const std::string& name, FileFacts* info,
                             bool* found) {
  Host& host = CurrentHost();
  std::string prefix = folder == "/" ? "/" : folder + "/";
  *found = host.Stat(prefix + name, info) == 0;
  if (*found) return name;
  std::vector<std::string> names;
  if (host.List(folder, &names) < 0) return name;
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (!EqualsIgnoringCase(candidate, name)) continue;
    *found = host.Stat(prefix + candidate, info) == 0;
    return candidate;
  }
  return name;
}

// Mappings of Windows paths to host paths that named an existing entry, by
// drive folder and path. One stat of the host path proves a mapping still
// holds; one that does not is resolved afresh, so renames by other programs
// are noticed.
std::unordered_map<std::string, std::string>& Mappings() {
  static std::unordered_map<std::string, std::string> mappings;
  return mappings;
}
constexpr size_t kMostMappings = 1024;

}  // namespace

std::string DriveRoot() {
  std::string root = Variable("NUVIK_ROOT");
  if (root.empty()) {
    std::string data_home = Variable("XDG_DATA_HOME");
    root = data_home.empty() ? Variable("HOME") + "/.local/share/nuvik" : data_home + "/nuvik";
  }
  return WithoutTrailingSlash(root);
}

std::string DriveFolder(char letter) {
  letter = UpperLetter(letter);
  std::string variable = std::string("NUVIK_DRIVE_") + letter;
  std::string folder = Variable(variable.c_str());
  if (!folder.empty()) return WithoutTrailingSlash(folder);
  if (letter == 'Z') return "/";
  return DriveRoot() + "/" + letter;
}

HostLook LookUp(const std::string& windows_path) {
  std::string absolute = AbsolutePath(windows_path);
  char drive = UpperLetter(absolute[0]);
  std::string folder = DriveFolder(drive);
  std::string key = folder + '\0' + absolute.substr(2);
  HostLook look;
  auto known = Mappings().find(key);
  if (known != Mappings().end()) {
    look.path = known->second;
    look.exists = CurrentHost().Stat(look.path, &look.info) == 0;
    if (look.exists) return look;
    Mappings().erase(known);
  }
  std::vector<std::string> parts = SettledComponents(absolute.substr(2), "\\/");
  // An empty NUVIK_DRIVE_X counts as unset here as in DriveFolder: the drive
  // is then <root>/X, which is made when first needed.
  bool under_root = drive != 'Z' && Variable((std::string("NUVIK_DRIVE_") + drive).c_str()).empty();
  if (under_root) EnsureFolder(folder);
  look.path = folder;
  look.exists = CurrentHost().Stat(folder, &look.info) == 0;
  for (const std::string& part : parts) {
    std::string name = look.exists ? MatchFolderEntry(look.path, part, &look.info, &look.exists) : part;
    look.path = look.path == "/" ? "/" + name : look.path + "/" + name;
  }
  if (look.exists) {
    if (Mappings().size() >= kMostMappings) Mappings().clear();
    Mappings()[key] = look.path;
  }
  return look;
}

std::string ToHost(const std::string& windows_path) { return LookUp(windows_path).path; }

std::string SettledHostPath(const std::string& host_path) {
  std::string absolute;
  for (const std::string& part :
       SettledComponents(host_path.starts_with('/') ? host_path : CurrentFolder() + "/" + host_path, "/"))
    absolute += "/" + part;
  return absolute.empty() ? "/" : absolute;
}

std::string ToWindows(const std::string& host_path) {
  std::string best_folder;
  char best_drive = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string folder = DriveFolder(drive);
    if (IsWithinFolder(folder, host_path) && folder.size() > best_folder.size()) {
      best_folder = folder;
      best_drive = drive;
    }
  }
  std::string rest =
      best_drive != 0 ? host_path.substr(best_folder == "/" ? 0 : best_folder.size()) : host_path;
  std::replace(rest.begin(), rest.end(), '/', '\\');
  std::string windows(1, best_drive != 0 ? best_drive : 'Z');
  windows += ':';
  windows += rest.empty() ? "\\" : rest;
  return windows;
}

}  // namespace platform
