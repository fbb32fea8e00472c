#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/PathRules.h"
#include "platform/Paths.h"
#include "platform/WinPath.h"

// Paths on Windows are taken as they are: C:\FileLoc is C:\FileLoc. The host
// form only turns "\" into "/" (platform/WinPath.h).
namespace platform {

namespace {

char UpperLetter(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The drive and the settled components of a full path, in host form.
std::string Joined(char drive, const std::vector<std::string>& parts) {
  std::string path{UpperLetter(drive), ':'};
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

std::string CurrentFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      int error = EIO;
      throw Error("getcwd", "", ReasonOf(error), "", error);
    }
    if (length < buffer.size()) return HostPathOf(std::wstring(buffer.data(), length));
    buffer.resize(length + 1);
  }
}

// The name of the existing entry at `host_path` as the file system keeps it
// (letter case included).
std::string ListedNameOf(const std::string& host_path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(WidePath(host_path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "";
  ::FindClose(search);
  return NarrowName(found.cFileName);
}

}  // namespace

std::string DriveFolder(char letter) { return std::string{UpperLetter(letter), ':'}; }

HostLook LookUp(const std::string& windows_path) {
  std::string absolute = AbsolutePath(windows_path);
  std::vector<std::string> parts = SettledComponents(absolute.substr(2), "\\/");
  HostLook look;
  look.path = Joined(absolute[0], parts);
  look.exists = CurrentHost().Stat(look.path, &look.info) == 0;
  if (look.exists && !parts.empty()) {
    // The name as stored, as a Linux host finds it among the folder's names.
    std::string listed = ListedNameOf(look.path);
    if (!listed.empty()) look.path = look.path.substr(0, look.path.find_last_of('/') + 1) + listed;
  }
  return look;
}

std::string ToHost(const std::string& windows_path) { return LookUp(windows_path).path; }

std::string SettledHostPath(const std::string& host_path) {
  std::string full = HasDrive(host_path)          ? host_path
                     : host_path.starts_with('/') ? CurrentFolder().substr(0, 2) + host_path
                                                  : CurrentFolder() + "/" + host_path;
  return Joined(full[0], SettledComponents(full.substr(2), "\\/"));
}

std::string ToWindows(const std::string& host_path) {
  std::string windows = host_path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  if (windows.size() == 2 && windows[1] == ':') windows += '\\';
  return windows;
}

}  // namespace platform
