/*
 * Turns a command line into a detached program run. StartProgram picks what to run: "Start " plus
 * a path goes to xdg-open, found in one of three fixed folders; any other line is made a host
 * path, and a missing name ending in ".EXE" is tried without it when that stem is an executable
 * regular file. Spawn then forks twice and learns of a failed chdir or exec through a
 * close-on-exec pipe. Every failure is raised as Error with the shown and host paths.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text.h"

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& host_path) {
  struct stat info;
  return ::stat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(host_path.c_str(), X_OK) == 0;
}

std::string FindXdgOpen() {
  for (const char* candidate : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"})
    if (IsExecutableFile(candidate)) return candidate;
  return "";
}

// Runs `program` with `arguments` detached: the intermediate child starts a
// new session, forks the program and exits at once, and is reaped here, so
// the program is adopted by init and never becomes our zombie. A pipe that
// closes on exec reports a failed exec back to the caller.
void Spawn(const std::string& program, const std::vector<std::string>& arguments,
           const std::string& working_folder, int window_style, const std::string& shown_path,
           const std::string& shown_host) {
  // The environment and argv are built before fork, so the child needs no allocation and only
  // makes system calls.
  std::vector<std::string> environment_texts;
  // NUVIK_PROGRAM_DIR names this program's folder, not the started one's.
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!StartsWith(*entry, "NUVIK_WINDOW_STYLE=") && !StartsWith(*entry, "NUVIK_PROGRAM_DIR="))
      environment_texts.emplace_back(*entry);
  environment_texts.push_back("NUVIK_WINDOW_STYLE=" + std::to_string(window_style));
  std::vector<char*> environment;
  for (std::string& text : environment_texts) environment.push_back(text.data());
  environment.push_back(nullptr);
  std::vector<std::string> argument_texts = arguments;
  std::vector<char*> argv;
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int report[2];
  // With close-on-exec, a successful execve closes the grandchild's write end unseen; only a
  // failed chdir or exec writes an errno into the pipe.
  if (::pipe2(report, O_CLOEXEC) < 0) {
    int error = errno;
    throw Error("start", shown_path, ReasonOf(error), shown_host, error);
  }
  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw Error("start", shown_path, ReasonOf(error), shown_host, error);
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    pid_t program_pid = ::fork();
    // The intermediate child exits 0 once the grandchild exists, or 1 when that fork failed; a
    // non-zero status becomes "could not be started" below.
    if (program_pid != 0) ::_exit(program_pid < 0 ? 1 : 0);
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
      if (null_fd > 2) ::close(null_fd);
    }
    int error = 0;
    // When chdir fails, execve is skipped and chdir's errno is reported instead.
    if (::chdir(working_folder.c_str()) == 0) ::execve(program.c_str(), argv.data(), environment.data());
    error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t count;
  do {
    // This read returns only once every write end is closed: the grandchild's closes at its exec
    // or its exit, so 0 bytes means the exec succeeded.
    count = ::read(report[0], &exec_error, sizeof exec_error);
  } while (count < 0 && errno == EINTR);
  ::close(report[0]);
  if (count == sizeof exec_error)
    throw Error("start", shown_path, ReasonOf(exec_error), shown_host, exec_error);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Error("start", shown_path, "the program could not be started", shown_host);
}

}  // namespace

void StartProgram(const std::string& command_line, int window_style) {
  if (StartsWith(command_line, "Start ")) {
    std::string path = command_line.substr(6);
    std::string opener = FindXdgOpen();
    std::string host_path = ToHost(path);
    if (opener.empty()) throw Error("start", path, "xdg-open is not installed", host_path, ENOENT);
    Spawn(opener, {opener, host_path}, "/", window_style, path, host_path);
    return;
  }
  std::string host_path = ToHost(command_line);
  struct stat named;
  // Only ENOENT or ENOTDIR count as missing, so an existing "RUN.EXE" is never swapped for "RUN";
  // any other stat error is reported below.
  bool missing = ::stat(host_path.c_str(), &named) < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (missing && EndsWith(Upper(command_line), ".EXE")) {
    std::string without_extension = ToHost(command_line.substr(0, command_line.size() - 4));
    if (IsExecutableFile(without_extension)) host_path = without_extension;
  }
  struct stat info;
  if (::stat(host_path.c_str(), &info) < 0) {
    int error = errno;
    throw Error("start", command_line, error == ENOENT ? MissingFileReason(host_path) : ReasonOf(error),
                host_path, error);
  }
  if (!IsExecutableFile(host_path))
    throw Error("start", command_line, "not an executable program file", host_path);
  std::string folder = host_path.substr(0, host_path.find_last_of('/'));
  // The working folder is the program's own, and "/" when the program sits in the root, as "/prog"
  // gives an empty folder.
  Spawn(host_path, {host_path}, folder.empty() ? "/" : folder, window_style, command_line, host_path);
}

}  // namespace platform
