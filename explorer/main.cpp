// vesk: the explorer for databanks.
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "explorer/BrowserWindow.h"
#include "explorer/MainWindow.h"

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
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] { window.close(); });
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
  QCommandLineOption open{"open", "Open the databank NAME (as named in C:\\FileLoc, or a path) at start.", "NAME"};
  QCommandLineOption screenshot{"screenshot", "Render the main window to the PNG file FILE and exit.", "FILE"};
  QCommandLineOption find{"find", "Find TEXT in the window opened last, as Ctrl+F does.", "TEXT"};

  Options() {
    parser.setApplicationDescription("Vesk, the explorer for the databanks of the NUVIK family");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(open);
    parser.addOption(find);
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
  try {
    window.StartUp();
  } catch (const std::exception& error) {
    window.ShowMessage("VESK", error.what());
    return 1;
  }
  CloseOnTermination(window);
  bool screenshot = parser.isSet(screenshot_option);
  if (screenshot) {
    window.resize(1000, 700);
    window.show();
  } else {
    window.showMaximized();
  }
  for (const QString& name : parser.values(open_option)) {
    std::string text = name.toStdString();
    if (text == "FileLoc")
      MainBox::OpenFileLoc();
    else
      MainBox::pNewWindow("C:\\FileLoc", text);
  }
  if (parser.isSet(find_option)) {
    if (auto* last = qobject_cast<BrowserWindow*>(window.area()->activeSubWindow())) {
      last->action("FindEntries")->trigger();
      last->findField()->setText(parser.value(find_option));
    }
  }
  if (screenshot) {
    QApplication::processEvents();
    bool saved = window.grab().save(parser.value(screenshot_option), "PNG");
    window.close();
    return saved ? 0 : 1;
  }
  return QApplication::exec();
}
