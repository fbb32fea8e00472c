#include "platform/LogFile.h"

#include <cerrno>
#include <map>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Paths.h"

namespace platform {

namespace {

struct HeldLog {
  int fd = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
};

constexpr size_t kMostHeld = 8;

// Never destroyed: a log batch that a program exits in writes its last
// lines through it after the program's statics are gone.
std::map<std::string, HeldLog>& Held() {
  static auto& held = *new std::map<std::string, HeldLog>;
  return held;
}

void Forget(const std::string& path) {
  auto found = Held().find(path);
  if (found == Held().end()) return;
  CurrentHost().Close(found->second.fd);
  Held().erase(found);
}

}  // namespace

void AppendToLog(const std::string& path, const std::string& text) {
  Host& host = CurrentHost();
  HostLook look = LookUp(path);
  auto found = Held().find(path);
  if (found != Held().end() && look.exists && look.info.device == found->second.device &&
      look.info.inode == found->second.inode) {
    int64_t written = host.Write(found->second.fd, text.data(), text.size());
    if (written == static_cast<int64_t>(text.size())) return;
    Forget(path);
    // A short write without an error is the host's sign of a full disk.
    int error = written < 0 ? static_cast<int>(-written) : ENOSPC;
    throw Error("write", path, ReasonOf(error), look.path, error);
  }
  Forget(path);
  {
    // The first line, and the first after a rotation, goes through an
    // ordinary open, which also makes the file and reports its failures.
    TextFile file(path, TextFile::Mode::kAppend);
    file.Write(text);
    file.Close();
  }
  int fd = host.Open(LookUp(path).path, kOpenWrite | kOpenAppend, 0);
  if (fd < 0) return;
  FileFacts info;
  if (host.StatOpen(fd, &info) < 0) {
    host.Close(fd);
    return;
  }
  if (Held().size() >= kMostHeld) Forget(Held().begin()->first);
  Held()[path] = {fd, info.device, info.inode};
}

}  // namespace platform
