#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/Nuvik.h"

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
  ProgramResult result =
      RunProgram(NUVIK_BINARY, {"set", "C:\\D\\db", "b", "2"}, "", RunAs{kStranger, kStranger});
  const std::string& err = result.err;
  EXPECT_EQ(result.status, 0) << err;
  EXPECT_EQ(ReadFile("C:\\D\\db"), "a=1\r\nb=2\r\n");
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\D\\.db.lock")));
  bool told = false;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    told |= line.find("warning:") != std::string::npos &&
            line.find("without the writers' lock") != std::string::npos;
  EXPECT_TRUE(told) << err;
}
