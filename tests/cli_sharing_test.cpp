#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/Nuvik.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Through nuvik, as a user who may write a databank but not its folder: the
// set goes through without the writers' lock, and the user is told so on
// standard error.
TEST_F(Nuvik, AWriteWithoutTheWritersLockIsToldOnStandardError) {
  if (::geteuid() != 0) GTEST_SKIP() << "root may make a lock file anywhere; needs an ordinary user";
  constexpr uid_t kStranger = 65534;
  ::chmod(root_.c_str(), 0755);
  ::chmod(Host("C:\\").c_str(), 0777);  // nuvik keeps its settings in C:\FileLoc
  ::chmod(Host("C:\\Prog").c_str(), 0777);
  ::chmod(Host("C:\\Temp").c_str(), 0777);
  WriteFile("C:\\D\\db", "a=1\r\n");
  ::chmod(Host("C:\\D").c_str(), 0755);
  ::chmod(Host("C:\\D\\db").c_str(), 0666);
  std::string out_path = root_ + "/out", err_path = root_ + "/err";
  std::string program = NUVIK_BINARY;
  std::vector<std::string> words{program, "set", "C:\\D\\db", "b", "2"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    gid_t group = kStranger;
    if (::setgroups(1, &group) != 0 || ::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string err = Slurp(err_path);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << err;
  EXPECT_EQ(ReadFile("C:\\D\\db"), "a=1\r\nb=2\r\n");
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\D\\.db.lock")));
  bool told = false;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    told |= line.find("warning:") != std::string::npos &&
            line.find("without the writers' lock") != std::string::npos;
  EXPECT_TRUE(told) << err;
}
