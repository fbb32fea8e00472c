/*
 * Shared helpers of the STATUS operations: the databank path, located on first use, the switchable
 * STATUS log and the log's truth text.
 */
#include "status/private/Client.h"

#include "logs/Logs.h"
#include "status/Status.h"
#include "status/private/StatusState.h"

namespace STATUS {

const std::string& Databank() {
  // An empty path means not yet located, so whichever operation comes first runs InitStatus.
  if (State().StatusDatabank.empty()) InitStatus();
  return State().StatusDatabank;
}

void Log(const std::string& message) {
  if (Logs::LogSwitches().StatusLogEnabled) Logs::WriteLog("STATUS.log", message);
}

const char* TruthText(bool value) { return value ? "True" : "False"; }

}  // namespace STATUS
