/*
 * Names the installed program folder: a name set by UseInstalledFolder is kept in a function-local
 * static, else the executable's name without its last extension is used.
 */
#include "platform/ProgramFile.h"

#include "platform/Environment.h"

namespace platform {

namespace {

std::string& InstalledFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void UseInstalledFolder(const std::string& name) { InstalledFolder() = name; }

std::string ProgramName() {
  std::string executable = ExecutablePath();
  std::string name = executable.substr(executable.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  // A leading dot is no extension: ".tool" stays whole, while "tool.bin" gives "tool".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string InstalledProgramFolder() {
  return "C:\\NUVIK\\" + (InstalledFolder().empty() ? ProgramName() : InstalledFolder());
}

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace platform
