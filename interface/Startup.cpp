#include "databank/Data.h"
#include "interface/File.h"
#include "interface/FileState.h"
#include "logs/Logs.h"
#include "platform/Environment.h"

namespace File {

void InitInterfaceFiles() {
  ModuleState& state = State();
  state.Initialising = true;
  state.tempdir = Data::Query("C:\\FileLoc", "Temporary path");
  if (state.tempdir.empty()) {
    for (const char* variable : {"NUVIK", "TEMP", "TMP"}) {
      state.tempdir = platform::EnvironmentValue(variable);
      if (!state.tempdir.empty()) break;
    }
    if (state.tempdir.empty()) state.tempdir = platform::ProgramDirectory();
    std::string chosen = state.tempdir;
    Data::Set("C:\\FileLoc", "Temporary path", chosen);
  }
  if (state.CfpLogEnabled) {
    Logs::WriteLog("CFP_use.log", "Innitialized interface file access with tempdir [" + state.tempdir + "]");
    Logs::WriteLog("CFP_use.log", "   ");
  }
  state.Initialising = false;
}

}  // namespace File
