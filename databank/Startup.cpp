/*
 * Picks the databank store's temporary directory: a value saved in the root databank, else the
 * first non-empty of three environment variables, else the program directory. The choice is saved
 * back, so later calls return it unchanged. MachinePath remembers per-key paths in the same way.
 * InitDatabankAccess fills State().tempdir, which TemporaryDirectory and MachinePath read, so it
 * runs first.
 */
#include "databank/private/State.h"
#include "platform/Environment.h"
#include "platform/ScopedFlag.h"

namespace Data {

std::string ChooseTemporaryDirectory() {
  std::string tempdir = Query("C:\\FileLoc", "Temporary path");
  if (!tempdir.empty()) return tempdir;
  for (const char* variable : {"NUVIK", "TEMP", "TMP"}) {
    tempdir = platform::EnvironmentValue(variable);
    if (!tempdir.empty()) break;
  }
  if (tempdir.empty()) tempdir = platform::ProgramDirectory();
  Set("C:\\FileLoc", "Temporary path", tempdir);
  return tempdir;
}

std::string TemporaryDirectory() { return State().tempdir; }

std::string MachinePath(const std::string& key, const std::string& name) {
  std::string path = Query("C:\\FileLoc", key);
  if (!path.empty()) return path;
  // With tempdir "D:\Tmp" and name "x.dat", the path becomes "D:\Tmp\x.dat" and is saved under
  // `key`.
  path = State().tempdir + "\\" + name;
  Set("C:\\FileLoc", key, path);
  return path;
}

void InitDatabankAccess() {
  StoreState& state = State();
  platform::ScopedFlag initialising(state.Initialising);
  state.tempdir = ChooseTemporaryDirectory();
  state.runpath = platform::ProgramDirectory();
  // "Innitialized" is spelled as every program of the family writes it: log
  // readers and scripts look for this text.
  LogIo("Innitialized databank access with tempdir [" + state.tempdir + "], runpath [" + state.runpath + "]");
  LogIo("   ");
}

}  // namespace Data
