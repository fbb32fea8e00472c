// Queries as a long-running program of the family makes them: a hit that the
// read cache answers, misses of keys near the top and at the end of the
// databank, and the scan of a large databank for a key that is not there, in
// bytes per second: in the best case (no line begins as the key does) and as
// met in practice (every line begins with the key's first letters). A miss
// asks for four keys in turn, one more than the cache holds, so that none is
// answered from it. The large databank (256 MiB, 1 GiB with
// NUVIK_BENCH_LARGE=1) is written once to /tmp/nuvik-bench-large.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/BenchArgs.h"
#include "bench/BenchWorld.h"
#include "databank/Data.h"
#include "platform/Files.h"

namespace {

// Queries `databank` for the keys in turn.
void QueryInTurn(benchmark::State& state, const std::string& databank,
                 const std::array<std::string, 4>& keys) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(databank, keys[i++ % keys.size()]));
}

// Counts the whole databank as the bytes of each query: a scan to its end.
void CountWholeFile(benchmark::State& state, const std::string& databank) {
  state.SetBytesProcessed(state.iterations() * platform::FileLength(Data::ResolveDatabank(databank)));
}

// A databank of the benchmark's size, with the logs as it asks; `settled`:
// one whose last change lies a few seconds back, as most are.
std::string Prepare(benchmark::State& state, bool settled = true) {
  Data::ClearCaches();
  bench::SwitchLogs(state.range(1) != 0);
  long lines = state.range(0);
  std::string name = "query" + std::to_string(lines);
  return settled ? BenchWorld::Shared().MakeSettledDatabank(name, lines)
                 : BenchWorld::Shared().MakeDatabank(name + "fresh", lines);
}

std::string Key(long number) { return "Key" + std::to_string(number); }

void QueryHit(benchmark::State& state) {
  std::string databank = Prepare(state);
  Data::Query(databank, "Key2");
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(databank, "Key2"));
}

// A hit on a databank changed within the last seconds: the cache's row is
// checked against the file (the key's value read again) before it answers.
void QueryHitJustChanged(benchmark::State& state) {
  std::string databank = Prepare(state, false);
  Data::Query(databank, "Key2");
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(databank, "Key2"));
}

void QueryMissTop(benchmark::State& state) {
  QueryInTurn(state, Prepare(state), {Key(1), Key(2), Key(3), Key(4)});
}

void QueryMissEnd(benchmark::State& state) {
  std::string databank = Prepare(state);
  long n = state.range(0);
  QueryInTurn(state, databank, {Key(n - 3), Key(n - 2), Key(n - 1), Key(n)});
  CountWholeFile(state, databank);
}

// The scan of the large databank for absent keys: `keys` go in turn.
void ScanLarge(benchmark::State& state, const std::array<std::string, 4>& keys) {
  Data::ClearCaches();
  bench::SwitchLogs(false);
  std::string databank = BenchWorld::LargeDatabank(state.range(0) << 20);
  Data::Query(databank, keys[0]);  // the file in memory, as for the other rounds
  QueryInTurn(state, databank, keys);
  CountWholeFile(state, databank);
}

// The best case: no line begins with the first letter of the keys sought
// ("A"; every line begins with "Key"), so each line is passed over at its
// first byte.
void ScanLargeBestCase(benchmark::State& state) {
  ScanLarge(state, {"Absent1", "Absent2", "Absent3", "Absent4"});
}

// The case met in practice: every line begins with the letters of the keys
// sought ("Key", and "Key9" or more on a line in nine), as in a databank of
// numbered keys, and none of them is there, so each line is compared beyond
// its first bytes.
void ScanLargeSharedPrefix(benchmark::State& state) {
  ScanLarge(state, {"Key99999991", "Key99999992", "Key99999993", "Key99999994"});
}

void LargeSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(256)->ArgName("MiB")->UseRealTime();
  if (bench::LargeSizes()) benchmark->Arg(1024);
}

}  // namespace

BENCHMARK(QueryHit)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryHitJustChanged)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(QueryMissTop)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryMissEnd)->Apply(bench::LinesAndLog)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanLargeBestCase)->Apply(LargeSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanLargeSharedPrefix)->Apply(LargeSizes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
