// The explorer at a million entries, side by side with `nuvik list` of the
// same file: the first listing, a refresh (F5), the latency of a find
// keystroke (one character typed, then a second) and the resident memory
// beside the file's size. One run prints one table:
//
//   explorer_million [ENTRIES] [RUNS] [LINES]   (1000000, 3 and long by default)
//
// LINES "long": "KeyN = value number N of the listing" in key order; "short":
// about 33 bytes a line ("KN = " and 20 hex digits), shuffled. Times are
// medians of RUNS runs, wall clock, each find keystroke until the rows that
// pass are drawn. The explorer runs on the display that DISPLAY names (as
// bench/explorer_display.sh gives it, Xvfb with a window manager), else
// offscreen, with its logs on, as it always has them.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "databank/Data.h"
#include "explorer/BrowserWindow.h"
#include "explorer/Find.h"
#include "explorer/MainBox.h"
#include "explorer/MainWindow.h"
#include "logs/Logs.h"
#include "platform/Paths.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's resident memory in MiB (VmRSS of /proc/self/status).
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// One `nuvik [--log] list DATABANK` process, its output to /dev/null.
double NuvikList(const std::string& databank, bool log) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    if (log)
      ::execl(NUVIK_BINARY, "nuvik", "--log", "list", databank.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(NUVIK_BINARY, "nuvik", "list", databank.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "nuvik list failed (status %d)\n", status);
    std::exit(1);
  }
  return Seconds(start);
}

BrowserWindow* Browser(MainWindow& window) {
  return static_cast<BrowserWindow*>(window.area()->subWindowList().back());
}

struct Keystroke {
  double blocked = 0;   // how long the keystroke kept the window from the next event
  double answered = 0;  // until the list shows the rows that pass
  int rows = 0;
};

// Types `text` into the find field and waits for the rows that pass.
Keystroke Type(BrowserWindow& browser, const QString& text) {
  Keystroke result;
  auto start = std::chrono::steady_clock::now();
  browser.findField()->setText(text);
  result.blocked = Seconds(start);
  auto* model = static_cast<ItemListModel*>(browser.sortedList()->model());
  while (model->Filtering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  // The rows that pass are drawn: on a display, what the user waits for.
  browser.sortedList()->viewport()->repaint();
  QApplication::processEvents();
  result.answered = Seconds(start);
  result.rows = model->rowCount();
  return result;
}

// A databank of `entries` short lines, about 33 bytes each, in a shuffled
// order: "KN = " and 20 hex digits.
void WriteShortLines(const std::string& host_path, long entries) {
  std::vector<long> order(static_cast<size_t>(entries));
  for (long i = 0; i < entries; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::mt19937_64 random(32);
  std::shuffle(order.begin(), order.end(), random);
  std::ofstream out(host_path, std::ios::binary);
  char value[24];
  for (long key : order) {
    std::snprintf(value, sizeof value, "%020llx",
                  static_cast<unsigned long long>(random() % 100000000000000000ULL));
    out << 'K' << key << " = " << value << "\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  long entries = argc > 1 ? std::atol(argv[1]) : 1000000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  bool short_lines = argc > 3 && std::string(argv[3]) == "short";
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  BenchWorld world;
  std::string databank = world.MakeDatabank("million", short_lines ? 0 : entries);
  if (short_lines) WriteShortLines(platform::ToHost(databank), entries);
  double file_mib = static_cast<double>(std::filesystem::file_size(platform::ToHost(databank))) / (1 << 20);

  std::vector<double> nuvik, nuvik_log;
  for (int run = 0; run < runs; ++run) {
    nuvik.push_back(NuvikList(databank, false));
    nuvik_log.push_back(NuvikList(databank, true));
  }

  QApplication application(argc, argv);
  MainWindow window;
  window.StartUp();
  window.show();
  QApplication::processEvents();
  double idle_mib = ResidentMiB();

  // The store's own listing in this process, logs on as the explorer has
  // them, each entry dropped: what the explorer adds is the rest.
  std::vector<double> store;
  for (int run = 0; run < runs; ++run) {
    Data::ClearCaches();
    Logs::RotateIoLog(false);
    auto start = std::chrono::steady_clock::now();
    long entries_listed = 0;
    Data::ListDataStorage(databank, [&](const std::string&) { ++entries_listed; });
    store.push_back(Seconds(start));
  }
  Data::ForgetListings();

  std::vector<double> first, refresh, one, two, one_blocked, two_blocked, letter, beyond_ascii,
      beyond_ascii_blocked;
  double listed_mib = 0, found_mib = 0, refreshed_mib = 0;
  long listed = 0;
  std::string first_note, refresh_note;
  int rows_one = 0, rows_two = 0;
  for (int run = 0; run < runs; ++run) {
    Data::ClearCaches();
    Logs::RotateIoLog(false);
    auto start = std::chrono::steady_clock::now();
    MainBox::pNewWindow("", databank);
    first.push_back(Seconds(start));
    BrowserWindow& browser = *Browser(window);
    listed = browser.SortedCount();
    first_note = browser.NoteText().toStdString();
    QApplication::processEvents();
    listed_mib = std::max(listed_mib, ResidentMiB());

    start = std::chrono::steady_clock::now();
    browser.action("Refresh")->trigger();
    refresh.push_back(Seconds(start));
    refresh_note = browser.NoteText().toStdString();
    QApplication::processEvents();
    refreshed_mib = std::max(refreshed_mib, ResidentMiB());

    // A digit and a second one: "9" passes about a third of the entries
    // (key or value), "98" about a thirtieth.
    Keystroke first_key = Type(browser, "9");
    Keystroke second_key = Type(browser, "98");
    one.push_back(first_key.answered);
    one_blocked.push_back(first_key.blocked);
    two.push_back(second_key.answered);
    two_blocked.push_back(second_key.blocked);
    rows_one = first_key.rows;
    rows_two = second_key.rows;
    // A letter that no entry holds (every byte looked at), and a text
    // beyond ASCII, which entries of ASCII alone cannot hold.
    browser.findField()->clear();
    Keystroke none = Type(browser, "x");
    browser.findField()->clear();
    Keystroke unicode = Type(browser, QString::fromUtf8("\xC3\xA9"));
    letter.push_back(none.answered);
    beyond_ascii.push_back(unicode.answered);
    beyond_ascii_blocked.push_back(unicode.blocked);
    found_mib = std::max(found_mib, ResidentMiB());
    browser.findField()->clear();
    window.area()->closeAllSubWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The QString way, which entries beyond ASCII take for a text beyond
  // ASCII: the find rule alone over as many such entries, on one thread.
  std::vector<double> decoded;
  long decoded_passing = 0;
  {
    std::vector<std::string> items;
    for (long i = 1; i <= entries; ++i)
      items.push_back("K\xC3\xA9y" + std::to_string(i) + " = valu\xC3\xA9 number " + std::to_string(i));
    explorer::FindText find(QString::fromUtf8("\xC3\x89Y9"));
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      decoded_passing = 0;
      for (const std::string& item : items) decoded_passing += find.InEntry(item);
      decoded.push_back(Seconds(start));
    }
  }

  double list_time = Median(nuvik);
  std::printf(
      "The explorer at %ld entries (%ld listed, %s lines), file %.1f MiB, medians of %d runs, on %s\n\n",
      entries, listed, short_lines ? "short shuffled" : "long", file_mib, runs,
      qPrintable(QGuiApplication::platformName()));
  std::printf("| what | time | against nuvik list |\n|---|---|---|\n");
  std::printf("| nuvik list (process, output to /dev/null) | %.2f s | 1.00x |\n", list_time);
  std::printf("| nuvik --log list (the store's log on) | %.2f s | %.2fx |\n", Median(nuvik_log),
              Median(nuvik_log) / list_time);
  std::printf("| the store's listing in process, logs on, entries dropped | %.2f s | %.2fx |\n",
              Median(store), Median(store) / list_time);
  std::printf("| explorer: first listing | %.2f s | %.2fx |\n", Median(first), Median(first) / list_time);
  std::printf("| explorer: F5 | %.2f s | %.2fx |\n", Median(refresh), Median(refresh) / list_time);
  std::printf("| find: first character \"9\" (%d rows), answered | %.0f ms | |\n", rows_one,
              Median(one) * 1000);
  std::printf("| find: first character, window blocked | %.1f ms | |\n", Median(one_blocked) * 1000);
  std::printf("| find: second character \"98\" (%d rows), answered | %.0f ms | |\n", rows_two,
              Median(two) * 1000);
  std::printf("| find: second character, window blocked | %.1f ms | |\n", Median(two_blocked) * 1000);
  std::printf("| find: \"x\" (no entry holds it), answered | %.0f ms | |\n", Median(letter) * 1000);
  std::printf("| find: \"\xC3\xA9\" (beyond ASCII, in entries of ASCII alone), answered | %.0f ms | |\n",
              Median(beyond_ascii) * 1000);
  std::printf(
      "| find rule alone, \"\xC3\x89Y9\" over %ld entries that hold \"\xC3\xA9\" (QString way; %ld pass) | "
      "%.0f ms | |\n",
      entries, decoded_passing, Median(decoded) * 1000);
  std::printf("| find: \"\xC3\xA9\", window blocked | %.1f ms | |\n\n", Median(beyond_ascii_blocked) * 1000);
  std::printf("Notes: first listing \"%s\", F5 \"%s\"\n\n", first_note.c_str(), refresh_note.c_str());
  std::printf("| resident memory (VmRSS) | MiB | against the file |\n|---|---|---|\n");
  std::printf("| the file | %.1f | 1.00x |\n", file_mib);
  std::printf("| explorer started, nothing listed | %.1f | %.2fx |\n", idle_mib, idle_mib / file_mib);
  std::printf("| after the first listing | %.1f | %.2fx |\n", listed_mib, listed_mib / file_mib);
  std::printf("| after F5 | %.1f | %.2fx |\n", refreshed_mib, refreshed_mib / file_mib);
  std::printf("| after a find | %.1f | %.2fx |\n", found_mib, found_mib / file_mib);
  return 0;
}
