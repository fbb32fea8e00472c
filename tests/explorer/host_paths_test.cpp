// What vesk --open and Go to do with what a person at a Linux terminal
// types: host paths, a file that is not there, a Windows path whose
// backslashes the shell ate.
#include <filesystem>

#include "explorer/GoTo.h"
#include "explorer/Navigation.h"
#include "tests/explorer/ExplorerFixture.h"

class HostPathsTest : public ExplorerFixture {
  Q_OBJECT

  std::filesystem::path old_folder_;

  // A path of the host in Z: form.
  static std::string OnZ(std::string host_path) {
    std::replace(host_path.begin(), host_path.end(), '/', '\\');
    return "Z:" + host_path;
  }

 private slots:
  // The current folder is C:\Data of the world.
  void init() {
    SetUp();
    old_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(Host("C:\\Data"));
  }
  void cleanup() {
    std::filesystem::current_path(old_folder_);
    TearDown();
  }

  // --open (explorer::OpenWithEntry, as vesk's main calls it) and Go to take
  // a host path in its drive form: relative ones from the current folder, a
  // folder of a drive by that drive, any other by Z:.
  void openingsTakeAHostPath() {
    std::string outside = sandbox_->root() + "/outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/list", std::ios::binary) << "Outside = yes\r\n";
    struct Case {
      std::string given;
      bool go_to;  // through Go to, else --open
      std::string caption;
      std::string first_item;
    } cases[] = {
        {"./other", false, "C:\\Data\\other | DSP", "Colour = red"},
        {"../Data/bank", false, "C:\\Data\\bank | DSP", "Alpha = C:\\Data\\other"},
        {Host("C:\\Data\\other"), false, "C:\\Data\\other | DSP", "Colour = red"},
        {"../../outside/list", false, OnZ(outside + "/list") + " | DSP", "Outside = yes"},
        {" ./other ", true, "C:\\Data\\other | DSP", "Colour = red"},
        {outside + "/list", true, OnZ(outside + "/list") + " | DSP", "Outside = yes"},
    };
    for (const Case& c : cases) {
      BrowserWindow* opened = nullptr;
      if (c.go_to) {
        std::shared_ptr<aWindow::Window> window = explorer::GoTo(c.given).window;
        opened = window != nullptr ? dynamic_cast<BrowserWindow*>(window->view) : nullptr;
      } else {
        opened = explorer::OpenWithEntry(c.given, "");
      }
      QVERIFY2(opened != nullptr, c.given.c_str());
      QCOMPARE(opened->Caption(), c.caption);
      QVERIFY2(opened->SortedItem(0) == c.first_item, opened->SortedItem(0).c_str());
    }
    QCOMPARE(messages_.size(), size_t(0));
  }

  // A host path that names no file is said in the window's message, with
  // the host path, as for any other path.
  void aMissingFileIsSaidWithItsHostPath() {
    QString told = ClosingMessageBox([] { QVERIFY(explorer::OpenWithEntry("./nosuch", "") == nullptr); });
    QCOMPARE(told.toStdString(),
             "Nothing was opened: C:\\Data\\nosuch (" + Host("C:\\Data\\nosuch") + ") does not exist.");
    told = ClosingMessageBox([] { QVERIFY(explorer::GoTo("../Gone/bank").window == nullptr); });
    QCOMPARE(told.toStdString(),
             "Nothing was opened: C:\\Gone\\bank (" + Host("C:\\Gone\\bank") + ") does not exist.");
    QVERIFY(Browsers().empty());
  }

  // A drive letter without its "\" is noted in the status bar; the opening
  // still takes the text as it did: as a name of C:\FileLoc, which has none such.
  void aDriveLetterWithoutSeparatorIsNoted() {
    Write("C:\\Databank", "Found = here\r\n");
    QString told = ClosingMessageBox([] { QVERIFY(explorer::OpenWithEntry("C:Databank", "") == nullptr); });
    QCOMPARE(told.toStdString(),
             std::string("Nothing was opened: \"C:Databank\" names no databank in C:\\FileLoc."));
    QCOMPARE(
        window_->statusBar()->currentMessage().toStdString(),
        std::string("Warning: C:Databank has no \"\\\" after \"C:\": a shell drops the backslashes of a path "
                    "that is not quoted; write it in quotes, as 'C:\\Data\\bank'"));
    window_->statusBar()->clearMessage();
    QVERIFY(explorer::OpenWithEntry("C:\\Data\\other", "") != nullptr);
    QVERIFY(window_->statusBar()->currentMessage().isEmpty());
  }
};

QTEST_MAIN(HostPathsTest)
#include "host_paths_test.moc"
