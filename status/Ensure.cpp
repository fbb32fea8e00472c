/*
 * Starts an installed application that is not running, then waits while events are processed until
 * its running entry reads YES.
 */
#include <cmath>

#include "databank/Data.h"
#include "platform/Clock.h"
#include "platform/Hooks.h"
#include "platform/Text.h"
#include "status/Status.h"
#include "status/private/Client.h"

namespace STATUS {

void EnsureRunning(const std::string& application, int window_style) {
  Databank();
  Log("Supposed to make sure [" + application + "] is running...");
  if (!IsInstalled(application)) {
    Log(" App not installed");
    return;
  }
  if (!IsRunning(application)) {
    Log(" App found not to be running");
    RunApplication(application, window_style);
    if (!IsRunning(application)) {
      Log(" App not yet running, waiting...");
      do {
        // The start time is rounded to a whole second, so one pass waits 0.5 to 1.5 seconds: Timer
        // 10.4 gives 10 and the pass ends at 11.0.
        double check_time = platform::RoundHalfEven(platform::Timer());
        // Forgetting the cached entry makes the next IsRunning ask the store again.
        Data::ForgetCachedEntries(application + " running");
        while (std::fabs(platform::Timer() - check_time) < 1) platform::ProcessPendingEvents();
      } while (!IsRunning(application));
    }
  }
  Log(" App now running!");
}

}  // namespace STATUS
