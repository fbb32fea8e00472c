#include <windows.h>

#include <vector>

#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"
#include "platform/Text.h"
#include "platform/WideText.h"
#include "platform/WinPath.h"

// The environment and the program directory on Windows: the executable's
// path from GetModuleFileNameW, variables through the wide-character API by
// the rule of platform/WideText.h.
namespace platform {

namespace {

// Whether this user may make files in the host folder: a file that is made
// there and gone again when closed.
bool MayWriteIn(const std::string& folder) {
  std::wstring probe = WidePath(folder + "/.nuvik-probe-" + std::to_string(::GetCurrentProcessId()));
  HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

// The folders that programs are installed in and Windows itself.
std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  for (const char* name : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    std::string value = EnvironmentValue(name);
    if (!value.empty()) folders.push_back(SettledHostPath(value));
  }
  return folders;
}

}  // namespace

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) return HostPathOf(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

bool IsSystemFolder(const std::string& host_folder) {
  std::string folder = Upper(host_folder);
  for (const std::string& system : SystemFolders())
    if (IsWithinFolder(Upper(system), folder)) return true;
  return false;
}

std::string ProgramDirectory() {
  std::string configured = EnvironmentValue("NUVIK_PROGRAM_DIR");
  if (!configured.empty()) return WithoutTrailingSeparator(configured);
  // The executable does not move while the program runs.
  static const std::string fallback = [] {
    std::string executable = ExecutablePath();
    std::string folder = executable.substr(0, executable.find_last_of('/'));
    if (MayWriteIn(folder) && !IsSystemFolder(folder)) return WithoutTrailingSeparator(ToWindows(folder));
    // C:\NUVIK\<name> for an installed program whose own folder is not writable.
    std::string windows = InstalledProgramFolder();
    Host& host = CurrentHost();
    host.MakeFolder(ToHost("C:\\NUVIK"));
    host.MakeFolder(ToHost(windows));
    return windows;
  }();
  return fallback;
}

std::string EnvironmentValue(const std::string& name) {
  std::u16string characters = WideFromBytes(name);
  std::wstring wide_name(characters.begin(), characters.end());
  DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) return "";
  std::vector<wchar_t> value(length);
  length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
  return NarrowName(std::wstring(value.data(), length).c_str());
}

}  // namespace platform
