// Queries as a long-running program of the family makes them: a hit that the
// read cache answers, misses of keys near the top and at the end of the
// databank, the scan of a large databank for a key that is not there, in
// bytes per second: in the best case (no line begins as the key does) and as
// met in practice (every line begins with the key's first letters), and
// queries of keys spread over a databank, which its key index answers. The
// misses and the scans run with key indexes off: they measure the scan that
// a first query of a file makes. A miss asks for four keys in turn, one more
// than the cache holds, so that none is answered from it. The large databank
// (256 MiB, 1 GiB with
// NUVIK_BENCH_LARGE=1) is written once to /tmp/nuvik-bench-large.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/BenchArgs.h"
#include "bench/BenchWorld.h"
#include "databank/Data.h"
#include "databank/private/State.h"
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
// one whose last change lies a few seconds back, as most are. Key indexes
// are off unless `indexed`.
std::string Prepare(benchmark::State& state, bool settled = true, bool indexed = false) {
  Data::ClearCaches();
  Data::State().key_index_budget = indexed ? Data::StoreState{}.key_index_budget : 0;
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

// Keys spread over the databank, none twice in a row: a long-running reader
// whose queries miss the caches, answered by the key index that the second
// query of the file built (before the timing; IndexBuild times that).
void QuerySpread(benchmark::State& state) {
  std::string databank = Prepare(state, true, true);
  long n = state.range(0);
  std::vector<std::string> keys;
  for (long i = 0; i < 4096; ++i) keys.push_back(Key(1 + (i * 7919) % n));
  Data::Query(databank, keys[0]);
  Data::Query(databank, keys[1]);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(databank, keys[i++ % keys.size()]));
}

// What a long-running reader pays once a file: the first query of the last
// key (a scan) and the second, which builds the key index.
void IndexBuild(benchmark::State& state) {
  std::string databank = Prepare(state, true, true);
  long n = state.range(0);
  for (auto _ : state) {
    Data::ClearCaches();
    Data::Query(databank, Key(n));
    benchmark::DoNotOptimize(Data::Query(databank, Key(n - 1)));
  }
}

// The scan of the large databank for absent keys: `keys` go in turn.
void ScanLarge(benchmark::State& state, const std::array<std::string, 4>& keys) {
  Data::ClearCaches();
  Data::State().key_index_budget = 0;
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
BENCHMARK(QuerySpread)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexBuild)->Apply(bench::LinesAndLog)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanLargeBestCase)->Apply(LargeSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanLargeSharedPrefix)->Apply(LargeSizes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
