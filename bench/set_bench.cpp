// The three ways in which Set writes, on databanks of 1,000 and 100,000
// lines: in place (a value of the same length), append (a new key) and the
// standard method (a rewrite of the whole databank; RemoveEntry of a key that
// is not there rewrites all the same). Every write is durable before it
// returns, so these figures include the syncs.
#include <benchmark/benchmark.h>

#include "bench/BenchWorld.h"
#include "databank/Data.h"

namespace {

BenchWorld& World() {
  static BenchWorld world;
  return world;
}

void SetInPlace(benchmark::State& state) {
  std::string databank = World().MakeDatabank("inplace" + std::to_string(state.range(0)), state.range(0));
  long i = 0;
  for (auto _ : state) {
    std::string value = (++i % 2) ? "value number 1 of the listinh" : "value number 1 of the listing";
    Data::Set(databank, "Key1", value);
  }
}

void SetAppend(benchmark::State& state) {
  std::string databank = World().MakeDatabank("append" + std::to_string(state.range(0)), state.range(0));
  long i = 0;
  for (auto _ : state) {
    std::string value = "appended";
    Data::Set(databank, "New" + std::to_string(++i), value);
  }
}

void SetStandard(benchmark::State& state) {
  std::string databank = World().MakeDatabank("standard" + std::to_string(state.range(0)), state.range(0));
  for (auto _ : state) Data::RemoveEntry(databank, "Absent");
}

}  // namespace

BENCHMARK(SetInPlace)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetAppend)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetStandard)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
