/*
 * Finds the program's folder and reads environment values, giving host paths in Windows form. A
 * configured folder is read on each call; the fallback is worked out once, preferring the
 * executable's own folder and otherwise a folder under C:\NUVIK.
 */
#include "platform/Environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"

namespace platform {

namespace {

// C:\NUVIK\<name> for an installed program whose own folder is not writable.
std::string InstalledProgramDirectory(const std::string& executable) {
  std::string windows = InstalledProgramFolder();
  std::string host_folder = ToHost(windows);
  Host& host = CurrentHost();
  host.MakeFolder(ToHost("C:\\NUVIK"));
  host.MakeFolder(host_folder);
  // The link takes the executable's file name, inside the installed folder.
  std::string link = host_folder + "/" + executable.substr(executable.find_last_of('/') + 1);
  // An existing link is accepted as is; any other failure throws with the reason.
  if (::symlink(executable.c_str(), link.c_str()) < 0 && errno != EEXIST) {
    int error = errno;
    throw Error("symlink", windows, ReasonOf(error), link, error);
  }
  return windows;
}

}  // namespace

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A failed or empty read gives "".
  if (length <= 0) return "";
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

bool IsSystemFolder(const std::string& host_folder) {
  for (const char* system : {"/usr", "/bin", "/sbin", "/lib", "/opt", "/etc", "/var", "/snap"})
    if (IsWithinFolder(system, host_folder)) return true;
  return false;
}

std::string ProgramDirectory() {
  // Only a set, non-empty value counts; one starting with "/" is a host path and is converted.
  if (const char* configured = std::getenv("NUVIK_PROGRAM_DIR"); configured && *configured) {
    std::string value = configured;
    return WithoutTrailingSeparator(value[0] == '/' ? ToWindows(value) : value);
  }
  // The executable does not move while the program runs.
  static const std::string fallback = [] {
    // Runs once, on the first call without the variable.
    std::string executable = ExecutablePath();
    std::string folder = executable.substr(0, executable.find_last_of('/'));
    // Needs write access and no system folder, else the installed folder is used.
    if (::access(folder.c_str(), W_OK) == 0 && !IsSystemFolder(folder))
      return WithoutTrailingSeparator(ToWindows(folder));
    return InstalledProgramDirectory(executable);
  }();
  return fallback;
}

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return "";
  std::string text = value;
  return !text.empty() && text[0] == '/' ? ToWindows(text) : text;
}

}  // namespace platform
