/*
 * Shared argument grids and the log switch for the bench programs: each grid crosses line counts
 * with log 0 or 1 and times by the wall clock.
 */
#include "bench/BenchArgs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "logs/Logs.h"

namespace bench {

namespace {

void Apply(benchmark::internal::Benchmark* benchmark, const std::vector<int64_t>& lines) {
  // ArgsProduct runs every pair, so three sizes give six runs: (1000,0), (1000,1), … (1000000,1).
  benchmark->ArgsProduct({lines, {0, 1}})->ArgNames({"lines", "log"})->UseRealTime();
}

}  // namespace

bool LargeSizes() {
  const char* value = std::getenv("NUVIK_BENCH_LARGE");
  return value != nullptr && std::string(value) == "1";
}

void LinesAndLog(benchmark::internal::Benchmark* benchmark) { Apply(benchmark, {1000, 100000, 1000000}); }

void ListingLinesAndLog(benchmark::internal::Benchmark* benchmark) {
  if (LargeSizes()) return LinesAndLog(benchmark);
  Apply(benchmark, {1000, 100000});
}

void SwitchLogs(bool on) {
  if (on) {
    Logs::RotateIoLog(false);
    Logs::RotateCfpLog(false);
  } else {
    // On rotates both logs to fresh files; off only clears their two switches.
    Logs::LogSwitches().IoLogEnabled = false;
    Logs::LogSwitches().CfpLogEnabled = false;
  }
}

}  // namespace bench
