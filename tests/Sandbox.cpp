#include "tests/Sandbox.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "databank/private/State.h"
#include "interface/private/FileState.h"
#include "logs/Logs.h"
#include "status/private/StatusState.h"

Sandbox::Sandbox(const std::string& name, const std::string& program_directory) {
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  root_ = ::mkdtemp(buffer.data());
  ::setenv("NUVIK_ROOT", root_.c_str(), 1);
  ::setenv("NUVIK_PROGRAM_DIR", program_directory.c_str(), 1);
  for (const char* variable : {"NUVIK", "TEMP", "TMP", "NUVIK_DRIVE_C", "NUVIK_DRIVE_D"})
    ::unsetenv(variable);
  std::filesystem::create_directories(Host(program_directory));
  std::filesystem::create_directories(Host("C:\\Temp"));
  ResetModules();
}

Sandbox::~Sandbox() {
  // A program that a test started may still be removing its own swap name:
  // a file gone between the listing and the removal is no failure, and the
  // removal is tried again for what was listed meanwhile.
  std::error_code error;
  for (int tries = 0; tries < 50 && std::filesystem::exists(root_, error); ++tries) {
    std::filesystem::remove_all(root_, error);
    if (error) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ResetModules();
}

std::string Sandbox::Host(const std::string& windows_path) const {
  std::string path = root_ + "/" + windows_path.substr(0, 1);
  for (char c : windows_path.substr(2)) path += c == '\\' ? '/' : c;
  return path;
}

void Sandbox::ResetModules() {
  Data::State() = {};
  File::State() = {};
  STATUS::State() = {};
  Logs::LogSwitches() = {};
}
