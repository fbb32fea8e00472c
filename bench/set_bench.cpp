// The three ways in which Set writes: in place (a value of the same length),
// append (a new key) and the standard method (a rewrite of the whole
// databank; RemoveEntry of a key that is not there rewrites all the same).
// Every write is durable before it returns, so these figures include the
// syncs.
#include <benchmark/benchmark.h>

#include "bench/BenchArgs.h"
#include "bench/BenchWorld.h"
#include "databank/Data.h"

namespace {

// A fresh databank of the benchmark's size, with the logs as it asks.
std::string Prepare(benchmark::State& state, const std::string& name) {
  bench::SwitchLogs(state.range(1) != 0);
  return BenchWorld::Shared().MakeDatabank(name + std::to_string(state.range(0)), state.range(0));
}

void SetInPlace(benchmark::State& state) {
  std::string databank = Prepare(state, "inplace");
  long i = 0;
  for (auto _ : state) {
    std::string value = (++i % 2) ? "value number 1 of the listinh" : "value number 1 of the listing";
    Data::Set(databank, "Key1", value);
  }
}

void SetAppend(benchmark::State& state) {
  std::string databank = Prepare(state, "append");
  long i = 0;
  for (auto _ : state) {
    std::string value = "appended";
    Data::Set(databank, "New" + std::to_string(++i), value);
  }
}

void SetStandard(benchmark::State& state) {
  std::string databank = Prepare(state, "standard");
  for (auto _ : state) Data::RemoveEntry(databank, "Absent");
}

// A batch of 100 changes made by one replacement of the databank, beside
// SetStandard's one rewrite: 50 values that no longer fit their lines (each
// by the standard method), and 50 keys added (or, every other round,
// removed: the standard method again).
void Batch100(benchmark::State& state) {
  std::string databank = Prepare(state, "batch");
  long round = 0;
  for (auto _ : state) {
    std::vector<Data::BatchChange> changes;
    ++round;
    for (int i = 1; i <= 50; ++i) {
      changes.push_back({"Key" + std::to_string(i), std::string(static_cast<size_t>(20 + round), 'v')});
      changes.push_back({"Batch" + std::to_string(i), round % 2 == 1 ? std::to_string(round) : ""});
    }
    Data::ApplyBatch(databank, changes);
  }
}

}  // namespace

BENCHMARK(Batch100)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetInPlace)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetAppend)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetStandard)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
