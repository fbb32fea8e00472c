/*
 * Watches one file by watching its folder, with an overlapped ReadDirectoryChangesW always
 * pending, so changes made between two calls of Wait are queued for the next one. Wait compares
 * each reported name, in upper case, with the file's name. A console control handler sets a flag
 * and an event that every watch shares, so that a Ctrl+C ends a Wait early.
 */
#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/Error.h"
#include "platform/FileWatch.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WinPath.h"

namespace platform {

namespace {

// Written by the console handler's thread and read by the waiting thread.
std::atomic<bool> interrupted{false};
// Stays null until CatchInterrupts runs; Wait then waits on the change event alone and sees an
// interrupt only at the top of its loop.
HANDLE interrupt_event = nullptr;

// Returning TRUE marks the signal as handled, so the process is not ended.
BOOL WINAPI OnInterrupt(DWORD) {
  interrupted = true;
  ::SetEvent(interrupt_event);
  return TRUE;
}

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_CREATION;

}  // namespace

// The folder opened for listing, and one read of its changes under way at
// all times: what changes between two waits is kept for the next.
struct FileWatch::Watching {
  HANDLE folder = INVALID_HANDLE_VALUE;
  OVERLAPPED read{};
  // FILE_NOTIFY_INFORMATION records start on DWORD boundaries and are read in place.
  alignas(DWORD) char changes[16384];

  bool Start() {
    return ::ReadDirectoryChangesW(folder, changes, sizeof changes, FALSE, kChanges, nullptr, &read,
                                   nullptr) != 0;
  }
  // The system writes into `changes` until the read completes, so the read is cancelled and waited
  // for before the buffer is freed.
  ~Watching() {
    if (folder != INVALID_HANDLE_VALUE) {
      ::CancelIoEx(folder, &read);
      DWORD ignored = 0;
      ::GetOverlappedResult(folder, &read, &ignored, TRUE);
      ::CloseHandle(folder);
    }
    if (read.hEvent != nullptr) ::CloseHandle(read.hEvent);
  }
};

void CatchInterrupts() {
  if (interrupt_event == nullptr) interrupt_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

bool Interrupted() { return interrupted; }

FileWatch::FileWatch(const std::string& path) {
  std::string host = ToHost(path);
  size_t slash = host.rfind('/');
  std::string folder = host.substr(0, slash);
  // The name in upper case, so that a change reported in another letter case still matches.
  name_ = Upper(host.substr(slash + 1));
  watching_ = new Watching;
  watching_->read.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  watching_->folder = ::CreateFileW(
      WidePath(folder).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  // The error comes from whichever step failed: a missing folder becomes ENOENT, any other failure
  // EIO.
  if (watching_->read.hEvent == nullptr || watching_->folder == INVALID_HANDLE_VALUE || !watching_->Start()) {
    DWORD error = ::GetLastError();
    delete watching_;
    watching_ = nullptr;
    CheckHostResult(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? -ENOENT : -EIO, "watch",
                    path);
  }
}

FileWatch::~FileWatch() { delete watching_; }

bool FileWatch::Wait(int timeout_ms) {
  bool changed = false;
  for (;;) {
    if (interrupted) return false;
    HANDLE waits[2] = {watching_->read.hEvent, interrupt_event};
    // Once a change has been seen, a timeout of 0 only takes a read that has already completed,
    // then returns.
    DWORD ready = ::WaitForMultipleObjects(interrupt_event == nullptr ? 1 : 2, waits, FALSE,
                                           changed          ? 0
                                           : timeout_ms < 0 ? INFINITE
                                                            : static_cast<DWORD>(timeout_ms));
    // WAIT_OBJECT_0 + 1 is the interrupt event.
    if (ready != WAIT_OBJECT_0) return changed;  // the timeout, or the interrupt
    DWORD size = 0;
    bool read = ::GetOverlappedResult(watching_->folder, &watching_->read, &size, FALSE);
    // No room for all that happened (size 0): changes were lost, look again.
    if (!read || size == 0) changed = true;
    for (DWORD at = 0; read && at < size;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watching_->changes + at);
      std::wstring name(change->FileName, change->FileNameLength / sizeof(wchar_t));
      if (Upper(NarrowName(name.c_str())) == name_) changed = true;
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
    ::ResetEvent(watching_->read.hEvent);
    // A read that cannot be started again counts as a change, so that the caller looks at the
    // file.
    if (!watching_->Start()) return true;
  }
}

}  // namespace platform
