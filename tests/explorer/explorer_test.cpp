// The explorer's real windows and menus, driven under the offscreen platform.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "databank/State.h"
#include "explorer/BrowserWindow.h"
#include "explorer/MainBox.h"
#include "explorer/MainWindow.h"
#include "explorer/ReSave.h"
#include "interface/FileState.h"
#include "platform/FaultHost.h"
#include "status/StatusState.h"

namespace {

std::string Bytes(const char* text) { return text; }

}  // namespace

class ExplorerTest : public QObject {
  Q_OBJECT

 private:
  std::string root_;
  std::unique_ptr<MainWindow> window_;
  std::vector<std::string> fatal_;
  std::vector<QString> messages_;  // texts of message boxes, closed as they come
  QTimer* closer_ = nullptr;

  std::string Host(const std::string& windows_path) const {
    std::string path = root_ + "/" + windows_path.substr(0, 1);
    for (char c : windows_path.substr(2)) path += c == '\\' ? '/' : c;
    return path;
  }
  void Write(const std::string& windows_path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Host(windows_path)).parent_path());
    std::ofstream(Host(windows_path), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& windows_path) const {
    std::ifstream in(Host(windows_path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Lines(const std::string& windows_path) const {
    std::vector<std::string> lines;
    std::string text = Read(windows_path);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = text.substr(start, end - start);
      lines.push_back(line.substr(line.find("| ") + 2));
    }
    return lines;
  }

  void Start() {
    window_ = std::make_unique<MainWindow>();
    window_->SetFatalHandler([this](const std::string& message) { fatal_.push_back(message); });
    window_->StartUp();
    window_->show();
  }

  void Trigger(const char* name) {
    QAction* item = window_->action(name);
    QVERIFY2(item != nullptr, name);
    item->trigger();
  }

  std::vector<BrowserWindow*> Browsers() const {
    std::vector<BrowserWindow*> shown;
    for (QMdiSubWindow* child : window_->area()->subWindowList())
      if (auto* browser = qobject_cast<BrowserWindow*>(child); browser && !browser->isHidden())
        shown.push_back(browser);
    return shown;
  }

  static std::vector<std::string> Items(QListView* list) {
    std::vector<std::string> items;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
      items.push_back(model->data(model->index(row, 0)).toString().toStdString());
    return items;
  }

  bool Enabled(const char* name) const { return window_->action(name)->isEnabled(); }

  // Runs `action`; returns the text of the message box that it showed (which
  // the fixture closed), or "" when it showed none.
  QString ClosingMessageBox(const std::function<void()>& action) {
    size_t before = messages_.size();
    action();
    return messages_.size() > before ? messages_.back() : QString();
  }

  std::string BigDatabank(const std::string& path, int entries) {
    std::string content;
    for (int i = 1; i <= entries; ++i)
      content += "Key" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
    Write(path, content);
    return content;
  }

 private slots:
  void init() {
    char pattern[] = "/tmp/vesk-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("NUVIK_ROOT", root_.c_str(), 1);
    ::setenv("NUVIK_PROGRAM_DIR", "C:\\Vesk", 1);
    for (const char* name : {"NUVIK", "TEMP", "TMP"}) ::unsetenv(name);
    std::filesystem::create_directories(Host("C:\\Vesk"));
    std::filesystem::create_directories(Host("C:\\Temp"));
    Write("C:\\FileLoc",
          "Temporary path = C:\\Temp\r\nBank = C:\\Data\\bank\r\nOrders = C:\\Queue\\orders.pof\r\n"
          "relative = bank\r\n");
    Write("C:\\Data\\bank",
          "zeta = 1\r\n  Alpha=   C:\\Data\\other  \r\n = orphan\r\nbeta=2\r\nno equals here\r\n"
          "after = 3\r\n");
    Write("C:\\Data\\other", "Colour = red\r\n");
    Write("C:\\Queue\\orders.pof",
          "--- Entry by CFP Default on 12-01-2026 09:15:02\r\nORDER 1\r\n\r\nITEM = x\r\n"
          "--- Entry by CFP Default on 12-01-2026 09:16:00\r\nORDER 2\r\n");
    fatal_.clear();
    messages_.clear();
    closer_ = new QTimer(this);
    closer_->setInterval(10);
    connect(closer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_.push_back(box->text());
        box->accept();
      }
    });
    closer_->start();
    Start();
  }

  void cleanup() {
    window_->close();
    window_.reset();
    delete closer_;
    std::filesystem::remove_all(root_);
    Data::State() = {};
    File::State() = {};
    STATUS::State() = {};
  }

  void startUpInOrderWithFreshLogsAndRegistration() {
    QCOMPARE(window_->windowTitle(), QString("NUVIK Vesk"));
    QCOMPARE(MainBox::State().xRecent, Bytes("C:\\Temp\\VESK Recent"));
    // FileLoc received STATUS (InitStatus) before VESK Recent (the last step).
    std::string fileloc = Read("C:\\FileLoc");
    QVERIFY(fileloc.find("STATUS=C:\\Temp\\STATUS\r\nVESK Recent=C:\\Temp\\VESK Recent\r\n") !=
            std::string::npos);
    std::vector<std::string> status = Lines("C:\\Vesk\\STATUS.log");
    std::vector<std::string> expected = {
        "Located STATUS databank in [C:\\Temp\\STATUS]",
        "Determined if [Upkeep] is installed as [False]",
        "",
        "Registered application [VESK] at [C:\\Vesk\\explorer_tests.EXE]",
        "Registered additional information (ID) for [VESK]: [Vesk v106]",
        std::string("Registered additional information (Author) for [VESK]: [") + MainBox::kAuthor + "]"};
    QCOMPARE(status, expected);
    std::vector<std::string> io = Lines("C:\\Vesk\\Database_IO.log");
    QCOMPARE(io.front(), Bytes("Database C:\\FileLoc serial 1 Query [Temporary path] ==>> [C:\\Temp]"));
    QCOMPARE(Lines("C:\\Vesk\\CFP_use.log").front(),
             Bytes("Innitialized interface file access with tempdir [C:\\Temp]"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK running"), Bytes("Yes"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK ID"), Bytes("Vesk v106"));
    std::string path_before = Data::Query("C:\\Temp\\STATUS", "VESK path");
    // Initial menus.
    QVERIFY(window_->action("mFormatAuto")->isChecked());
    QVERIFY(Enabled("xReSave"));
    QVERIFY(!Enabled("xAddTDS"));
    QVERIFY(!Enabled("xEdit"));
    QVERIFY(Browsers().empty());
    window_->close();
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK running"), Bytes("No"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK path"), path_before);
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK ID"), Bytes("Vesk v106"));
  }

  void secondStartKeepsTheRecentListAndBeginsTheLogsAfresh() {
    window_->close();
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Temporary path2 = x\r\n");
    Data::State() = {};
    File::State() = {};
    STATUS::State() = {};
    ::setenv("TEMP", "C:\\Elsewhere", 1);
    Start();
    QCOMPARE(MainBox::State().xRecent, Bytes("C:\\Temp\\VESK Recent"));
    std::string log = Read("C:\\Vesk\\STATUS.log");
    QCOMPARE(log.find("Registered application [VESK]"), log.rfind("Registered application [VESK]"));
  }

  void loadAsKeepsExactlyOneChecked() {
    Trigger("mFormatASCII");
    Trigger("mFormatAuto");
    Trigger("mFormatAuto");
    int checked = 0;
    for (const char* name : {"mFormatAuto", "mFormatDS", "mFormatCF", "mFormatASCII", "mFormatExternal"})
      checked += window_->action(name)->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(window_->action("mFormatAuto")->isChecked());
    QVERIFY(MainBox::State().load_as == MainBox::LoadAs::kGuess);
  }

  void openFileLocAsGuessDataStorageAndLog() {
    Trigger("mOpenFileLoc");
    QCOMPARE(Browsers().size(), size_t(1));
    BrowserWindow* guess = Browsers().back();
    QCOMPARE(guess->windowTitle(), QString("FileLoc | DSP"));
    QCOMPARE(guess->window().Tag, Bytes("C:\\FileLoc"));
    QVERIFY(guess->plainList()->isHidden());
    std::vector<std::string> items = Items(guess->sortedList());
    QCOMPARE(items.front(), Bytes("Bank = C:\\Data\\bank"));
    QVERIFY(std::is_sorted(items.begin(), items.end(), platform::CaseInsensitiveOrder()));
    QVERIFY(!guess->isMinimized());
    QVERIFY(Enabled("xReSave") && Enabled("xAddTDS"));

    Trigger("mFormatDS");
    Trigger("mOpenFileLoc");
    QCOMPARE(Browsers().back()->windowTitle(), QString("FileLoc | DSP"));

    Trigger("mFormatASCII");
    Trigger("mOpenFileLoc");
    BrowserWindow* log = Browsers().back();
    QCOMPARE(log->windowTitle(), QString("FileLoc | Log"));
    QVERIFY(log->sortedList()->isHidden());
    QCOMPARE(Items(log->plainList()).front(), Bytes("Temporary path = C:\\Temp"));
    QVERIFY(!Enabled("xReSave") && !Enabled("xAddTDS"));
  }

  void guessTable() {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Queue\\orders.pof", "CFP"}, {"C:\\notes.txt", "CFP"},         {"C:\\logs\\run.log", "Log"},
        {"C:\\setup.cnf", "Log"},         {"C:\\Data\\bank", "DSP"},        {"C:\\pic.bmp", "X"},
        {"C:\\Data.Old\\bank", "X"},      {"C:\\Queue\\ORDERS.POF", "CFP"},
    };
    for (const auto& [path, code] : cases) QCOMPARE(MainBox::GuessFormat(path), Bytes(code));
  }

  void dataStorageListingRules() {
    MainBox::pNewWindow("C:\\FileLoc", "Bank");
    BrowserWindow* bank = Browsers().back();
    QCOMPARE(bank->windowTitle(), QString("Bank | DSP"));
    QCOMPARE(bank->window().Tag, Bytes("C:\\Data\\bank"));
    // The orphan line is skipped, the line without "=" ends the listing, and
    // every item has one blank on each side of "=".
    std::vector<std::string> expected = {"Alpha = C:\\Data\\other", "beta = 2", "zeta = 1"};
    QCOMPARE(Items(bank->sortedList()), expected);
  }

  void commandFlowListsTheTopEntryAndLeavesTheFile() {
    std::string before = Read("C:\\Queue\\orders.pof");
    MainBox::pNewWindow("C:\\FileLoc", "Orders");
    BrowserWindow* queue = Browsers().back();
    QCOMPARE(queue->windowTitle(), QString("Orders | CFP"));
    std::vector<std::string> expected = {"ORDER 1", "", "ITEM = x"};
    QCOMPARE(Items(queue->plainList()), expected);
    QCOMPARE(Read("C:\\Queue\\orders.pof"), before);
    QVERIFY(!Enabled("xReSave") && !Enabled("xAddTDS"));
  }

  void openingsWithoutAWindow() {
    MainBox::pNewWindow("C:\\FileLoc", "fileloc");  // not the special name, and not in FileLoc
    MainBox::pNewWindow("C:\\FileLoc", "Nothing");
    Write("C:\\Data\\empty", "");
    MainBox::pNewWindow("", "C:\\Data\\empty");
    QVERIFY(Browsers().empty());
    QCOMPARE(MainBox::State().slot_index, uint8_t(0));
    QVERIFY(!Enabled("xReSave"));  // the empty view disabled it
    MainBox::pNewWindow("", "C:\\Queue\\missing.pof");
    QVERIFY(Browsers().empty());
    Trigger("mFormatExternal");
    MainBox::pNewWindow("", "C:\\Data\\bank");  // handed to the desktop
    QVERIFY(Browsers().empty());
    QCOMPARE(Enabled("xAddTDS"), Enabled("xReSave"));
  }

  void followByDoubleClickAndByEnter() {
    Trigger("mOpenFileLoc");
    BrowserWindow* fileloc = Browsers().back();
    QListView* list = fileloc->sortedList();
    auto select = [&](const std::string& text) {
      for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->data(list->model()->index(row, 0)).toString().toStdString() == text)
          list->setCurrentIndex(list->model()->index(row, 0));
    };
    select("Orders = C:\\Queue\\orders.pof");
    QRect cell = list->visualRect(list->currentIndex());
    // A double click is a press and release followed by the double-click press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Queue\\orders.pof | CFP"));
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank1"), Bytes("C:\\Queue\\orders.pof"));

    select("Bank = C:\\Data\\bank");
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Data\\bank | DSP"));
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank2"), Bytes("C:\\Data\\bank"));

    size_t open = Browsers().size();
    select("relative = bank");
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(Browsers().size(), open);
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank3"), Bytes(""));
    QVERIFY(fatal_.empty());
  }

  void activationSetsTheActiveDatabankEvenDuringAListing() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    BrowserWindow* other = Browsers().back();
    BigDatabank("C:\\Data\\big", 4000);
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] {
      window_->area()->setActiveSubWindow(other);
      seen.push_back(window_->windowTitle().toStdString());
      for (QMdiSubWindow* child : window_->area()->subWindowList())
        if (child != other && !child->isHidden()) window_->area()->setActiveSubWindow(child);
      seen.push_back(window_->windowTitle().toStdString());
    });
    MainBox::pNewWindow("", "C:\\Data\\big");
    QCOMPARE(seen, (std::vector<std::string>{"C:\\Data\\other", "C:\\FileLoc"}));
    QCOMPARE(Browsers().back()->SortedCount(), 4000L);
  }

  void reSaveSortedAndAddTdsOnTheActiveDatabank() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    Write("C:\\Data\\sorted", "b = 2\r\nA=1\r\nc =3\r\n");
    MainBox::pNewWindow("", "C:\\Data\\sorted");
    window_->area()->setActiveSubWindow(Browsers().front());
    window_->area()->setActiveSubWindow(Browsers().back());
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\sorted"));
    Trigger("xReSave");
    QCOMPARE(Read("C:\\Data\\sorted"), Bytes("A = 1\r\nb = 2\r\nc = 3\r\n"));
    Trigger("xAddTDS");
    std::string content = Read("C:\\Data\\sorted");
    QVERIFY(content.find("\r\nTDS=") != std::string::npos);
    QVERIFY(content.find("INTERNAL FLAG=EXISTS!\r\n") != std::string::npos);
  }

  void reSaveOfTheRootDatabankWindow() {
    Trigger("mOpenFileLoc");
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\FileLoc"));
    Trigger("xReSave");
    std::string fileloc = Read("C:\\FileLoc");
    QCOMPARE(fileloc.substr(0, 27), Bytes("Bank = C:\\Data\\bank\r\nOrders"));
  }

  void internalErrorWhenNoWindowNamesTheActiveDatabank() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    window_->area()->setActiveSubWindow(Browsers().back());
    MainBox::pNewWindow("C:\\FileLoc", "Nothing");  // ends without a window: index 0
    QVERIFY(Enabled("xReSave"));
    std::string before = Read("C:\\Data\\other");
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QCOMPARE(text, QString("Internal error"));
    QCOMPARE(Read("C:\\Data\\other"), before);
  }

  void reSaveNeverWritesOneDatabankIntoAnother() {
    Write("C:\\Data\\bank2", "x = 1\r\n");
    Write("C:\\Data\\bank", "keep = me\r\n");
    MainBox::pNewWindow("", "C:\\Data\\bank");
    BrowserWindow* bank = Browsers().back();
    MainBox::pNewWindow("", "C:\\Data\\bank2");
    window_->area()->setActiveSubWindow(bank);
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\bank"));
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QCOMPARE(text, QString("Internal error"));
    QCOMPARE(Read("C:\\Data\\bank"), Bytes("keep = me\r\n"));
    QVERIFY(explorer::CaptionNames("c:\\data\\BANK | DSP", "C:\\Data\\bank"));
    QVERIFY(!explorer::CaptionNames("C:\\Data\\bank2 | DSP", "C:\\Data\\bank"));
    QVERIFY(explorer::CaptionNames("FileLoc | DSP", "c:\\fileloc"));
  }

  void reSaveRefusesToDropUnlistedLines() {
    std::string before = Read("C:\\Data\\bank");  // its listing stops at "no equals here"
    MainBox::pNewWindow("", "C:\\Data\\bank");
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\FileLoc"));
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QVERIFY2(text.contains("does not list"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\bank"), before);
  }

  void reSaveFailureLeavesTheOldContentWhole() {
    Write("C:\\Data\\sorted", "b = 2\r\nA=1\r\n");
    MainBox::pNewWindow("", "C:\\Data\\sorted");
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    for (auto op : {platform::FaultHost::kWrite, platform::FaultHost::kSync, platform::FaultHost::kRename}) {
      platform::FaultHost faults;
      platform::ScopedHost installed(faults);
      faults.FailNth(op, 1, ENOSPC);
      fatal_.clear();
      Trigger("xReSave");
      QCOMPARE(fatal_.size(), size_t(1));  // reported; the program would end here
      QCOMPARE(Read("C:\\Data\\sorted"), Bytes("b = 2\r\nA=1\r\n"));
      QVERIFY(!std::filesystem::exists(Host("C:\\Data\\.sorted.new")));
    }
  }

  void aSecondOpeningDuringAListingFillsItsOwnWindow() {
    BigDatabank("C:\\Data\\big", 3000);
    bool opened = false;
    QTimer::singleShot(0, [&] {
      opened = true;
      MainBox::pNewWindow("", "C:\\Data\\other");
    });
    MainBox::pNewWindow("", "C:\\Data\\big");
    QVERIFY(opened);
    std::vector<BrowserWindow*> shown = Browsers();
    QCOMPARE(shown.size(), size_t(2));
    for (BrowserWindow* browser : shown) {
      if (browser->window().Tag == "C:\\Data\\big") QCOMPARE(browser->SortedCount(), 3000L);
      if (browser->window().Tag == "C:\\Data\\other")
        QCOMPARE(Items(browser->sortedList()), std::vector<std::string>{"Colour = red"});
    }
  }

  void aListingWhoseFileVanishesKeepsWhatItListed() {
    BigDatabank("C:\\Data\\big", 3000);
    // Once some lines are listed, another program deletes the file.
    QTimer vanish;
    vanish.setInterval(0);
    connect(&vanish, &QTimer::timeout, [&] {
      const auto& listing = MainBox::State().window_slots[1];
      if (listing && listing->view && listing->view->SortedCount() > 10) {
        std::filesystem::remove(Host("C:\\Data\\big"));
        vanish.stop();
      }
    });
    vanish.start();
    MainBox::pNewWindow("", "C:\\Data\\big");
    QVERIFY(fatal_.empty());
    QCOMPARE(Browsers().size(), size_t(1));
    long listed = Browsers().back()->SortedCount();
    QVERIFY(listed > 0 && listed < 3000);
  }

  void windowMenuListsTheOpenWindowsAndActivatesTheChosenOne() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    Trigger("mOpenFileLoc");
    QMenu* menu = window_->findChild<QMenu*>("mWindow");
    emit menu->aboutToShow();
    QStringList titles;
    for (QAction* item : menu->actions()) titles << item->text();
    QCOMPARE(titles, (QStringList{"C:\\Data\\other | DSP", "FileLoc | DSP"}));
    QVERIFY(menu->actions().back()->isChecked());
    menu->actions().front()->trigger();
    QCOMPARE(window_->windowTitle(), QString("C:\\Data\\other"));
  }

  void resizingFitsTheLists() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    BrowserWindow* other = Browsers().back();
    other->resize(500, 400);
    QCOMPARE(other->sortedList()->width(), (500 * 15 - 100) / 15);
    QCOMPARE(other->sortedList()->height(), (400 * 15 - 350) / 15);
    QCOMPARE(other->plainList()->width(), other->sortedList()->width());
  }
};

QTEST_MAIN(ExplorerTest)
#include "explorer_test.moc"
