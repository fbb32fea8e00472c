// The explorer lists a databank by asking for lines 1, 2, 3, ... This
// measures that listing through the library, with the store's log off and on;
// the time per listed line should not grow with the size of the databank.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "databank/Data.h"
#include "databank/State.h"
#include "logs/Logs.h"

namespace {

BenchWorld& World() {
  static BenchWorld world;
  return world;
}

void ListDatabank(benchmark::State& state, bool log) {
  long entries = state.range(0);
  std::string databank = World().MakeDatabank("bank" + std::to_string(entries), entries);
  for (auto _ : state) {
    state.PauseTiming();
    Data::State() = {};
    if (log) Logs::RotateIoLog(false);
    state.ResumeTiming();
    long listed = 0;
    Data::ListDataStorage(databank, [&](const std::string&) { ++listed; });
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

void ListingLogOff(benchmark::State& state) { ListDatabank(state, false); }
void ListingLogOn(benchmark::State& state) { ListDatabank(state, true); }

}  // namespace

BENCHMARK(ListingLogOff)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListingLogOn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
