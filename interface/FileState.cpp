/*
 * Keeps the interface-file module's one state object, made on first use, and resolves file names
 * to paths, remembering the last name so a repeated name returns its earlier path.
 */
#include "interface/private/FileState.h"

#include "interface/File.h"
#include "platform/Environment.h"

namespace File {

ModuleState& State() {
  static ModuleState state;
  return state;
}

std::string ResolveFilePath(const std::string& name) {
  ModuleState& state = State();
  if (name == state.LastFileName) return state.LastFilePath;
  // The Initialising flag stops recursion, since initialisation logs through ResolveFilePath
  // itself.
  if (state.tempdir.empty() && !state.Initialising) InitInterfaceFiles();
  std::string path = name.find(':') == std::string::npos ? platform::ProgramDirectory() + "\\" + name : name;
  if (!path.empty() && path[0] == '\\') path = state.tempdir + path;
  state.LastFileName = name;
  state.LastFilePath = path;
  return path;
}

}  // namespace File
