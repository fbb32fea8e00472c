#include <cmath>

#include "databank/Data.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "status/Status.h"
#include "status/private/Client.h"
#include "status/private/StatusState.h"

namespace STATUS {

namespace {

constexpr int64_t kTooBig = 30 * 1024;
constexpr int64_t kRepaired = 50 * 1024;

// Polls between the checks of the repair wait; the window system is not
// serviced meanwhile.
constexpr double kPollSeconds = 0.02;

// Hands an oversized STATUS databank to the family's upkeep program and waits
// until it is smaller and the upkeep program has finished.
void UpkeepCheck(const std::string& databank) {
  if (!IsInstalled("Upkeep")) return;
  int64_t length = platform::FileLength(databank);
  Log("Databank size [" + std::to_string(length) + "]");
  if (length <= kTooBig) return;
  platform::ShowMessageBox(
      {"NUVIK STATUS subsystem",
       "The STATUS databank size has been determined to be too big (over 30k), which would otherwise "
       "cause this application to stop responding. \r\n\r\n"
       "This application will now wait until the error is repaired and then resume loading.\r\n\r\n"
       "Press OK to begin.",
       true});
  Log("Problem. Starting Upkeep program.");
  EnsureRunning("Upkeep", platform::kMinimizedUnfocused);
  platform::Clock& clock = platform::CurrentClock();
  double check_time = 0;
  for (;;) {
    double now = clock.Now().seconds_since_midnight;
    if (std::fabs(now - check_time) < 1) {
      clock.Sleep(kPollSeconds);
      continue;
    }
    check_time = platform::RoundHalfEven(now);
    Log("Waiting...");
    if (platform::FileLength(databank) >= kRepaired) continue;
    if (!IsRunning("Upkeep")) break;
  }
  Log("Upkeep program finnished.");
}

}  // namespace

void InitStatus() {
  ModuleState& state = State();
  state.StatusDatabank = Data::MachinePath("STATUS", "STATUS");
  Log("Located STATUS databank in [" + state.StatusDatabank + "]");
  UpkeepCheck(state.StatusDatabank);
  Log("");
}

}  // namespace STATUS
