// Lists databanks through the explorer's real windows (offscreen), next to
// the library's own listing of the same files with the logs on, as the
// explorer has them. The explorer adds the sorted list and the event
// processing; its time should stay within a small factor of the library's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <cstdlib>

#include "bench/BenchWorld.h"
#include "databank/Data.h"
#include "explorer/BrowserWindow.h"
#include "explorer/MainBox.h"
#include "explorer/MainWindow.h"
#include "logs/Logs.h"

namespace {

BenchWorld& World() {
  static BenchWorld world;
  return world;
}

MainWindow& Explorer() {
  static MainWindow* window = [] {
    auto* created = new MainWindow();
    created->StartUp();
    created->show();
    return created;
  }();
  return *window;
}

// Each listing starts from a cold store with a fresh log.
void ResetStore() {
  Data::ClearCaches();
  Logs::RotateIoLog(false);
}

void LibraryListing(benchmark::State& state) {
  long entries = state.range(0);
  std::string databank = World().MakeDatabank("bank" + std::to_string(entries), entries);
  for (auto _ : state) {
    state.PauseTiming();
    ResetStore();
    state.ResumeTiming();
    long listed = 0;
    Data::ListDataStorage(databank, [&](const std::string&) { ++listed; });
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

void ExplorerListing(benchmark::State& state) {
  long entries = state.range(0);
  std::string databank = World().MakeDatabank("bank" + std::to_string(entries), entries);
  MainWindow& window = Explorer();
  for (auto _ : state) {
    state.PauseTiming();
    ResetStore();
    state.ResumeTiming();
    MainBox::pNewWindow("", databank);
    state.PauseTiming();
    window.area()->closeAllSubWindows();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

// Narrowing a listed window with its find field: no file is read again.
void ExplorerFind(benchmark::State& state) {
  long entries = state.range(0);
  std::string databank = World().MakeDatabank("bank" + std::to_string(entries), entries);
  MainWindow& window = Explorer();
  ResetStore();
  MainBox::pNewWindow("", databank);
  auto* browser = static_cast<BrowserWindow*>(window.area()->subWindowList().back());
  int typed = 0;
  for (auto _ : state) {
    browser->findField()->setText(typed++ % 2 == 0 ? "number 4" : "key9");
    benchmark::DoNotOptimize(browser->sortedList()->model()->rowCount());
  }
  browser->findField()->clear();
  window.area()->closeAllSubWindows();
  QApplication::processEvents();
  state.SetItemsProcessed(state.iterations() * entries);
}

}  // namespace

BENCHMARK(LibraryListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExplorerListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExplorerFind)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  World();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
