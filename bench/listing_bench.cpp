// The explorer lists a databank by asking for lines 1, 2, 3, ... This
// measures that listing through the library, with the store's log off and on;
// the time per listed line should not grow with the size of the databank.
// 1,000,000 lines run with NUVIK_BENCH_LARGE=1.
#include <benchmark/benchmark.h>

#include "bench/BenchArgs.h"
#include "bench/BenchWorld.h"
#include "databank/Data.h"

namespace {

void Listing(benchmark::State& state) {
  long entries = state.range(0);
  bool log = state.range(1) != 0;
  std::string databank = BenchWorld::Shared().MakeSettledDatabank("bank" + std::to_string(entries), entries);
  for (auto _ : state) {
    state.PauseTiming();
    Sandbox::ResetModules();
    bench::SwitchLogs(log);
    state.ResumeTiming();
    long listed = 0;
    Data::ListDataStorage(databank, [&](const std::string&) { ++listed; });
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

}  // namespace

BENCHMARK(Listing)->Apply(bench::ListingLinesAndLog)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
