/*
 * Rotates the three logs when --log or --keep-logs is given, then with --init starts the store,
 * the interface files and STATUS, in that order.
 */
#include "cli/Startup.h"

#include "databank/Data.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "status/Status.h"

namespace cli {

void Start(const StartOptions& options) {
  if (options.log || options.keep_logs) {
    Logs::RotateIoLog(options.keep_logs);
    Logs::RotateCfpLog(options.keep_logs);
    Logs::RotateStatusLog(options.keep_logs);
  }
  if (options.init) {
    Data::InitDatabankAccess();
    File::InitInterfaceFiles();
    STATUS::InitStatus();
  }
}

}  // namespace cli
