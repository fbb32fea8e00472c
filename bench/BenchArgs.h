#pragma once

#include <benchmark/benchmark.h>

// The sizes and log settings that the benchmarks run at. Sizes that take long
// on a slow build run only with NUVIK_BENCH_LARGE=1 in the environment.
namespace bench {

bool LargeSizes();

// Arguments "lines" (1,000, 100,000 and 1,000,000) and "log" (0 off, 1 on),
// timed by the wall clock: the work waits for the disk.
void LinesAndLog(benchmark::internal::Benchmark* benchmark);

// The same with 1,000,000 lines only under LargeSizes().
void ListingLinesAndLog(benchmark::internal::Benchmark* benchmark);

// Turns the logs of the databank store and of the interface-file module on
// (as the explorer has them: fresh logs) or off.
void SwitchLogs(bool on);

}  // namespace bench
