/*
 * Watches the folder that holds one file through inotify, and reports a change only when an event
 * names that file or the event queue overflowed. A caught signal sets a flag and writes a byte to
 * a non-blocking self-pipe, which wakes a Wait blocked in poll. The pipe exists only after
 * CatchInterrupts; until then Wait polls the inotify descriptor alone.
 */
#include "platform/FileWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// The self-pipe that a caught signal writes to, so that a wait in poll ends.
int interrupt_pipe[2] = {-1, -1};
std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  // The handler does only an atomic store and a write. The pipe is non-blocking, so when it is
  // full the write fails instead of blocking.
  interrupted = true;
  char byte = 1;
  ssize_t ignored = ::write(interrupt_pipe[1], &byte, 1);
  (void)ignored;
}

constexpr uint32_t kChanges =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

void CatchInterrupts() {
  // The pipe is made only once; later calls only install the handlers again.
  if (interrupt_pipe[0] < 0 && ::pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) < 0) {
    int error = errno;
    throw Error("watch", "", std::strerror(error), "", error);
  }
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted; }

FileWatch::FileWatch(const std::string& path) {
  std::string host = ToHost(path);
  size_t slash = host.rfind('/');
  // A file at the root, such as "/x", watches the folder "/" under the name "x".
  std::string folder = slash == 0 ? "/" : host.substr(0, slash);
  name_ = host.substr(slash + 1);
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  CheckHostResult(fd_ < 0 ? -errno : 0, "watch", path);
  int watch = ::inotify_add_watch(fd_, folder.c_str(), kChanges);
  if (watch < 0) {
    int error = errno;
    ::close(fd_);
    // What is missing is the file's folder: say so as every open does.
    if (error == ENOENT) throw Error("watch", path, MissingFileReason(host), host, error);
    CheckHostResult(-error, "watch", path);
  }
}

FileWatch::~FileWatch() { ::close(fd_); }

bool FileWatch::Wait(int timeout_ms) {
  pollfd waits[2] = {{fd_, POLLIN, 0}, {interrupt_pipe[0], POLLIN, 0}};
  bool changed = false;
  for (;;) {
    if (interrupted) return false;
    // Once a change has been seen, further polls wait 0 ms, so they only drain events that are
    // already queued before returning true.
    int ready = ::poll(waits, interrupt_pipe[0] < 0 ? 1 : 2, changed ? 0 : timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return changed;
    if ((waits[0].revents & POLLIN) == 0) return changed;  // the interrupt
    alignas(inotify_event) char buffer[16384];
    ssize_t size = ::read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name_ == event->name) changed = true;
      if ((event->mask & IN_Q_OVERFLOW) != 0) changed = true;  // events were lost: look again
      // Each record is a header followed by len bytes of name, so the records differ in length.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace platform
