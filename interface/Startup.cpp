#include "databank/Data.h"
#include "interface/File.h"
#include "interface/private/FileState.h"
#include "logs/Logs.h"
#include "platform/ScopedFlag.h"

namespace File {

void InitInterfaceFiles() {
  ModuleState& state = State();
  platform::ScopedFlag initialising(state.Initialising);
  state.tempdir = Data::ChooseTemporaryDirectory();
  if (Logs::LogSwitches().CfpLogEnabled) {
    // The family's own spelling, which log readers look for.
    Logs::WriteLog("CFP_use.log", "Innitialized interface file access with tempdir [" + state.tempdir + "]");
    Logs::WriteLog("CFP_use.log", "   ");
  }
}

}  // namespace File
