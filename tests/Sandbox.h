#pragma once

#include <string>

// A world of its own for a test, a benchmark or a fuzz target: the drives
// below a fresh temporary root, the program directory `program_directory`
// (made, with C:\Temp), none of NUVIK, TEMP, TMP or a configured drive C: or
// D: from the environment, and every module's state as at start. The root
// goes when the sandbox does.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name = "nuvik-test", const std::string& program_directory = "C:\\Prog");
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }
  // The host path of a Windows path below the root (no case lookup).
  std::string Host(const std::string& windows_path) const;

  // The store's, the interface files', the STATUS client's and the logs'
  // state as at the program's start.
  static void ResetModules();

 private:
  std::string root_;
};
