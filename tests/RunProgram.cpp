/*
 * Runs a program in a child process with its standard streams tied to files in a fresh temporary
 * folder, waits for it, collects its exit status and output, and then removes the folder. Running
 * as another user copies the program into that folder and opens both the copy and the folder to
 * every user before the child switches identity.
 */
#include "tests/RunProgram.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, std::optional<RunAs> as) {
  char folder_pattern[] = "/tmp/nuvik-run-XXXXXX";
  std::string folder = ::mkdtemp(folder_pattern);
  std::string in_path = folder + "/in", out_path = folder + "/out", err_path = folder + "/err";
  std::ofstream(in_path, std::ios::binary) << input;
  // Another user may not reach the program where it was built (a checkout
  // in a folder only its owner may enter): that user runs a copy here.
  std::string run = program;
  // mkdtemp makes the folder 0700; 0711 lets the other user pass through it to the copy without
  // listing the folder.
  if (as) {
    run = folder + "/" + std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, run);
    ::chmod(run.c_str(), 0755);
    ::chmod(folder.c_str(), 0711);
  }
  // argv[0] stays the original program path even when the copy runs.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    // Opened before the identity switch, so the output files exist even though the other user
    // could not create files in this folder.
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Groups first, then the group, then the user: once setuid has dropped root, the groups can no
    // longer be changed.
    if (as && (::setgroups(1, &as->group) != 0 || ::setgid(as->group) != 0 || ::setuid(as->user) != 0))
      ::_exit(126);
    ::execv(run.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramResult result;
  // A child ended by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(out_path);
  result.err = Slurp(err_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  // Only a copy differs from `program`, so the original is never removed.
  if (run != program) std::remove(run.c_str());
  ::rmdir(folder.c_str());
  return result;
}
