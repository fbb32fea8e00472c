// vesk: the explorer for databanks.
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/PathArguments.h"
#include "explorer/BrowserWindow.h"
#include "explorer/MainWindow.h"
#include "explorer/Navigation.h"
#include "explorer/SearchAllWindow.h"
#include "platform/Environment.h"

namespace {

// SIGTERM and SIGHUP (a logout, a service manager) end the program as a
// closed window does, so the explorer unregisters from the STATUS databank.
int termination_pipe[2];

void OnTermination(int) {
  char byte = 1;
  ssize_t ignored = ::write(termination_pipe[1], &byte, 1);
  (void)ignored;
}

void CloseOnTermination(MainWindow& window) {
  if (::pipe(termination_pipe) < 0) return;
  auto* notifier = new QSocketNotifier(termination_pipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    // A box that waits for an answer would keep the program running: the
    // boxes open are closed first (a few at most, one within another).
    for (int i = 0; i < 16; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) break;
      modal->close();
    }
    window.close();
  });
  struct sigaction action = {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The options of vesk; the parser also answers --help and --version.
struct Options {
  QCommandLineParser parser;
  QCommandLineOption open{
      "open",
      "Open the databank NAME (as named in C:\\FileLoc, or a path; one that begins with /, ./ or ../ is a "
      "host path) at start.",
      "NAME"};
  QCommandLineOption screenshot{"screenshot", "Render the main window to the PNG file FILE and exit.",
                                "FILE"};
  QCommandLineOption find{"find", "Find TEXT in the window opened last, as Ctrl+F does.", "TEXT"};
  QCommandLineOption select{
      "select",
      "Select the entry KEY (the first whose key is KEY, letter case aside) in the window opened last.",
      "KEY"};
  QCommandLineOption search{"search-all", "Search every databank for TEXT, as Ctrl+Shift+F does.", "TEXT"};

  Options() {
    parser.setApplicationDescription(
        "Vesk, the explorer for the databanks of the NUVIK family.\n\n"
        "Keys: Ctrl+L goes to a databank by name or path; Alt+Left goes back to the window that the "
        "active one was followed from; Ctrl+Shift+F searches the keys and values of every databank "
        "that C:\\FileLoc leads to. In a browser window: Enter follows the selected entry, Ctrl+F finds, "
        "F5 lists the file again.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(open);
    parser.addOption(find);
    parser.addOption(select);
    parser.addOption(search);
    parser.addOption(screenshot);
  }
};

void Describe() {
  QCoreApplication::setApplicationName("vesk");
  QCoreApplication::setApplicationVersion(NUVIK_VERSION);
}

// --help and --version need no display: they are answered before one is
// looked for.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    QString word = argv[i];
    if (word == "--help" || word == "-h" || word == "--help-all" || word == "--version" || word == "-v")
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // As nuvik does: installed, the two share C:\NUVIK\nuvik.
  platform::UseInstalledFolder("nuvik");
  if (AsksForHelpOrVersion(argc, argv)) {
    QCoreApplication application(argc, argv);
    Describe();
    Options options;
    options.parser.process(application);  // prints and exits
    return 0;
  }
  bool screenshot_wanted = false;
  for (int i = 1; i < argc; ++i) screenshot_wanted |= QString(argv[i]).startsWith("--screenshot");
  if (!HasDisplay()) {
    if (!screenshot_wanted) {
      std::fprintf(stderr,
                   "vesk: no display found (DISPLAY is not set); the command-line tool nuvik offers the same "
                   "operations (nuvik --help)\n");
      return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  Describe();
  Options options;
  QCommandLineParser& parser = options.parser;
  const QCommandLineOption& open_option = options.open;
  const QCommandLineOption& screenshot_option = options.screenshot;
  const QCommandLineOption& find_option = options.find;
  parser.process(application);

  MainWindow window;
  // With no one to answer a box (a picture is taken), even a failed start-up
  // is told on standard error.
  bool screenshot = parser.isSet(screenshot_option);
  window.SetUnattended(screenshot);
  if (!window.TryStartUp()) return 1;
  CloseOnTermination(window);
  if (screenshot) {
    window.resize(1000, 700);
    window.show();
  } else {
    window.showMaximized();
  }
  QStringList names = parser.values(open_option);
  for (qsizetype i = 0; i < names.size(); ++i) {
    std::string key = i + 1 == names.size() ? parser.value(options.select).toStdString() : "";
    // Said where the command was typed, too: the status bar also shows it.
    if (std::string warning = cli::DriveWithoutSeparator(names[i].toStdString()); !warning.empty())
      std::fprintf(stderr, "vesk: warning: %s\n", warning.c_str());
    BrowserWindow* opened = explorer::OpenWithEntry(names[i].toStdString(), key);
    if (opened != nullptr && !key.empty() && opened->SelectedText().empty())
      std::fprintf(stderr, "vesk: --select: %s lists no entry %s\n", qPrintable(names[i]), key.c_str());
  }
  if (parser.isSet(find_option)) {
    if (auto* last = qobject_cast<BrowserWindow*>(window.area()->activeSubWindow())) {
      last->action("FindEntries")->trigger();
      last->findField()->setText(parser.value(find_option));
    }
  }
  if (parser.isSet(options.search)) {
    auto* search = window.findChild<SearchAllWindow*>();
    search->Begin();
    search->textField()->setText(parser.value(options.search));
    search->Search(parser.value(options.search));
    // A picture shows the search's end.
    while (screenshot && search->Running()) QApplication::processEvents();
  }
  if (screenshot) {
    QApplication::processEvents();
    bool saved = window.grab().save(parser.value(screenshot_option), "PNG");
    window.close();
    return saved ? 0 : 1;
  }
  return QApplication::exec();
}
