/*
 * Starts another program on Windows in one of two ways. A line beginning with "Start " passes the
 * rest, as a host path, to ShellExecuteW's open verb. Any other line must name a regular file,
 * which CreateProcessW runs detached, in its own folder, with this environment minus
 * NUVIK_PROGRAM_DIR. Both ways map the window style through ShowStateOf and turn failures into
 * Error with an errno number.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Host.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/WinPath.h"

// Program start on Windows: CreateProcessW with the window style as the
// window's show state, "Start " + path by ShellExecuteW.
namespace platform {

namespace {

// Any style without a case gives SW_SHOWNORMAL, normal size with focus.
WORD ShowStateOf(int window_style) {
  switch (window_style) {
    case kHidden: return SW_HIDE;
    case kMinimizedFocused: return SW_SHOWMINIMIZED;
    case kMaximizedFocused: return SW_SHOWMAXIMIZED;
    case kNormalUnfocused: return SW_SHOWNOACTIVATE;
    case kMinimizedUnfocused: return SW_SHOWMINNOACTIVE;
    default: return SW_SHOWNORMAL;
  }
}

// This program's environment without NUVIK_PROGRAM_DIR, which names this
// program's folder and not the started one's, as a block for CreateProcessW.
std::wstring EnvironmentBlock() {
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  // The system block is a run of NUL-terminated entries ended by an empty one; entry steps past
  // each string and its NUL.
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';) {
    std::wstring text = entry;
    entry += text.size() + 1;
    // The name is compared after Upper, so any letter case of the variable is dropped.
    if (Upper(NarrowName(text.c_str())).starts_with("NUVIK_PROGRAM_DIR=")) continue;
    block += text;
    block.push_back(L'\0');
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  // The second NUL ends the block; CREATE_UNICODE_ENVIRONMENT below tells CreateProcessW its
  // entries are wide.
  block.push_back(L'\0');
  return block;
}

}  // namespace

void StartProgram(const std::string& command_line, int window_style) {
  if (StartsWith(command_line, "Start ")) {
    std::string path = command_line.substr(6);
    std::string host_path = ToHost(path);
    auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", WidePath(host_path).c_str(),
                                                            nullptr, nullptr, ShowStateOf(window_style)));
    // ShellExecuteW signals failure with a value of 32 or less: file or path not found become
    // ENOENT, access denied EACCES, anything else EIO.
    if (result <= 32) {
      int error = result == SE_ERR_FNF || result == SE_ERR_PNF ? ENOENT
                  : result == SE_ERR_ACCESSDENIED              ? EACCES
                                                               : EIO;
      throw Error("start", path, error == ENOENT ? MissingFileReason(host_path) : ReasonOf(error), host_path,
                  error);
    }
    return;
  }
  std::string host_path = ToHost(command_line);
  FileFacts facts;
  if (int looked = CurrentHost().Stat(host_path, &facts); looked < 0)
    throw Error("start", command_line, looked == -ENOENT ? MissingFileReason(host_path) : ReasonOf(-looked),
                host_path, -looked);
  if (!facts.IsRegular()) throw Error("start", command_line, "not an executable program file", host_path);
  std::wstring program = WidePath(host_path);
  // The path is quoted so a folder with spaces stays one argument; no further arguments are
  // passed.
  std::wstring line = L"\"" + program + L"\"";
  // The working folder is everything before the last '/', so C:/Apps/tool.exe runs in C:/Apps.
  std::wstring folder = WidePath(host_path.substr(0, host_path.find_last_of('/')));
  std::wstring environment = EnvironmentBlock();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = ShowStateOf(window_style);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS,
                        environment.data(), folder.c_str(), &startup, &started)) {
    // ERROR_BAD_EXE_FORMAT gets the same reason as a file that is not regular.
    DWORD error = ::GetLastError();
    if (error == ERROR_BAD_EXE_FORMAT)
      throw Error("start", command_line, "not an executable program file", host_path);
    int number = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_FILE_NOT_FOUND ? ENOENT : EIO;
    throw Error("start", command_line, ReasonOf(number), host_path, number);
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
}

}  // namespace platform
