// The four operations on a command-flow queue of 1,000 to 1,000,000 lines
// (entries of a header line and one line of text), with the interface-file
// log off and on. Deleting and taking put an entry back at the end, outside
// the timing, so that the queue keeps its size; writing makes it grow by two
// lines an entry. Every write is durable before it returns.
#include <benchmark/benchmark.h>

#include "bench/BenchArgs.h"
#include "bench/BenchWorld.h"
#include "interface/File.h"

namespace {

// A fresh queue of the benchmark's size, with the logs as it asks.
std::string Prepare(benchmark::State& state, const std::string& name) {
  bench::SwitchLogs(state.range(1) != 0);
  return BenchWorld::Shared().MakeQueue(name + std::to_string(state.range(0)), state.range(0));
}

// Runs `remove` on the queue each iteration and appends an entry after it.
template <typename Remove>
void RemoveAndRefill(benchmark::State& state, const std::string& name, Remove remove) {
  std::string queue = Prepare(state, name);
  std::string file = name + std::to_string(state.range(0));
  for (auto _ : state) {
    std::string path = queue;
    remove(path);
    state.PauseTiming();
    BenchWorld::Shared().Append(file, BenchWorld::QueueEntry("ORDER refill"));
    state.ResumeTiming();
  }
}

void QueueWrite(benchmark::State& state) {
  std::string queue = Prepare(state, "write");
  for (auto _ : state) {
    std::string path = queue;
    File::WriteEntry(path, "ORDER written");
  }
}

void QueueRead(benchmark::State& state) {
  std::string queue = Prepare(state, "read");
  for (auto _ : state) {
    std::string path = queue;
    benchmark::DoNotOptimize(File::ReadTopEntry(path));
  }
}

void QueueDelete(benchmark::State& state) {
  RemoveAndRefill(state, "delete", [](std::string& path) { File::DeleteTopEntry(path); });
}

void QueueTake(benchmark::State& state) {
  RemoveAndRefill(state, "take",
                  [](std::string& path) { benchmark::DoNotOptimize(File::TakeTopEntry(path)); });
}

}  // namespace

BENCHMARK(QueueWrite)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueueRead)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueueDelete)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueueTake)->Apply(bench::LinesAndLog)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
