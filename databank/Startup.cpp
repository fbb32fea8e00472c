#include "databank/State.h"
#include "platform/Environment.h"

namespace Data {

void InitDatabankAccess() {
  StoreState& state = State();
  state.Initialising = true;
  state.tempdir = Query("C:\\FileLoc", "Temporary path");
  if (state.tempdir.empty()) {
    for (const char* variable : {"NUVIK", "TEMP", "TMP"}) {
      state.tempdir = platform::EnvironmentValue(variable);
      if (!state.tempdir.empty()) break;
    }
    if (state.tempdir.empty()) state.tempdir = platform::ProgramDirectory();
    std::string chosen = state.tempdir;
    Set("C:\\FileLoc", "Temporary path", chosen);
  }
  state.runpath = platform::ProgramDirectory();
  LogIo("Innitialized databank access with tempdir [" + state.tempdir + "], runpath [" + state.runpath + "]");
  LogIo("   ");
  state.Initialising = false;
}

}  // namespace Data
