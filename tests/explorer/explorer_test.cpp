// The explorer's real windows and menus, driven under the offscreen platform.
#include "tests/explorer/ExplorerFixture.h"

class ExplorerTest : public ExplorerFixture {
  Q_OBJECT

 private slots:
  // QtTest calls init before every test function and cleanup after it, so each function starts
  // from the state the fixture's SetUp leaves and none sees another's windows, files or settings.
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  // Checks what the fixture's start leaves behind: the main window's title, where the recent list
  // lives, the entries written to FileLoc, the exact STATUS log, the first lines of the IO and
  // file-access logs, and what closing changes in the STATUS databank.
  void startUpInOrderWithFreshLogsAndRegistration() {
    QCOMPARE(window_->windowTitle(), QString("NUVIK Vesk"));
    QCOMPARE(MainBox::State().xRecent, Bytes("C:\\Temp\\VESK Recent"));
    // FileLoc received STATUS (InitStatus) before VESK Recent (the last step).
    std::string fileloc = Read("C:\\FileLoc");
    // The two entries are searched for as one joined string, so this passes only when the STATUS
    // line comes directly before the VESK Recent line, not merely when both are present.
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
    // The whole log is compared, so an extra, missing or reordered line fails; the empty string
    // stands for a blank line between the lookup steps and the registration steps.
    QCOMPARE(status, expected);
    std::vector<std::string> io = Lines("C:\\Vesk\\Database_IO.log");
    // Only the first line of this log is pinned: the lookup of the temporary path through FileLoc
    // must be the first query made.
    QCOMPARE(io.front(), Bytes("Database C:\\FileLoc serial 1 Query [Temporary path] ==>> [C:\\Temp]"));
    QCOMPARE(Lines("C:\\Vesk\\CFP_use.log").front(),
             Bytes("Innitialized interface file access with tempdir [C:\\Temp]"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK running"), Bytes("Yes"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK ID"), Bytes("Vesk v106"));
    // Kept so the checks after closing can show that closing changes "VESK running" but leaves the
    // registered path and ID as they were.
    std::string path_before = Data::Query("C:\\Temp\\STATUS", "VESK path");
    // Initial menus.
    QVERIFY(window_->action("mFormatAuto")->isChecked());
    QVERIFY(Enabled("xReSave"));
    QVERIFY(!Enabled("xAddTDS"));
    QVERIFY(!Enabled("xEdit"));
    QVERIFY(Browsers().empty());
    // Closing the main window is what sets "VESK running" to "No"; the STATUS databank can still
    // be read afterwards through Data::Query.
    window_->close();
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK running"), Bytes("No"));
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK path"), path_before);
    QCOMPARE(Data::Query("C:\\Temp\\STATUS", "VESK ID"), Bytes("Vesk v106"));
  }

  void secondStartKeepsTheRecentListAndBeginsTheLogsAfresh() {
    window_->close();
    // Appends a key that begins with "Temporary path" but is longer, then restarts; the recent
    // path must come out the same as on the first start.
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Temporary path2 = x\r\n");
    Sandbox::ResetModules();
    ::setenv("TEMP", "C:\\Elsewhere", 1);
    Start();
    QCOMPARE(MainBox::State().xRecent, Bytes("C:\\Temp\\VESK Recent"));
    std::string log = Read("C:\\Vesk\\STATUS.log");
    // find and rfind agree only if the registration line occurs at most once, so a second start
    // must not add a second registration to the log it inherits.
    QCOMPARE(log.find("Registered application [VESK]"), log.rfind("Registered application [VESK]"));
  }

  // The five load-as actions behave as one exclusive group; triggering mFormatAuto while it is
  // already checked must leave it checked rather than leave the group with nothing checked.
  void loadAsKeepsExactlyOneChecked() {
    Trigger("mFormatASCII");
    Trigger("mFormatAuto");
    Trigger("mFormatAuto");
    int checked = 0;
    for (const char* name : {"mFormatAuto", "mFormatDS", "mFormatCF", "mFormatASCII", "mFormatExternal"})
      checked += window_->action(name)->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(window_->action("mFormatAuto")->isChecked());
    // The checked mFormatAuto action corresponds to LoadAs::kGuess in the shared state.
    QVERIFY(MainBox::State().load_as == MainBox::LoadAs::kGuess);
  }

  // Opens FileLoc three times under three load-as choices and checks how each window lists it and
  // which advanced commands it enables.
  void openFileLocAsGuessDataStorageAndLog() {
    Trigger("mOpenFileLoc");
    QCOMPARE(Browsers().size(), size_t(1));
    BrowserWindow* guess = Browsers().back();
    QCOMPARE(guess->windowTitle(), QString("FileLoc | DSP"));
    QCOMPARE(guess->window().Tag, Bytes("C:\\FileLoc"));
    // A guessed data-storage window shows only its sorted list; the plain list stays hidden.
    QVERIFY(guess->plainList()->isHidden());
    std::vector<std::string> items = Items(guess->sortedList());
    QCOMPARE(items.front(), Bytes("Bank = C:\\Data\\bank"));
    // Items are kept in case-insensitive order, so "Alpha" may sort ahead of "beta" whatever their
    // case.
    QVERIFY(std::is_sorted(items.begin(), items.end(), platform::CaseInsensitiveOrder()));
    QVERIFY(!guess->isMinimized());
    QVERIFY(Enabled("xReSave") && Enabled("xAddTDS"));

    Trigger("mFormatDS");
    Trigger("mOpenFileLoc");
    // Caption() stays without a number, while the window titles shown on screen gain " (1)" and "
    // (2)" once a second window of the same databank is open.
    QCOMPARE(Browsers().back()->Caption(), std::string("FileLoc | DSP"));
    // On screen, two windows of one databank are told apart.
    QCOMPARE(guess->windowTitle(), QString("FileLoc | DSP (1)"));
    QCOMPARE(Browsers().back()->windowTitle(), QString("FileLoc | DSP (2)"));

    Trigger("mFormatASCII");
    Trigger("mOpenFileLoc");
    BrowserWindow* log = Browsers().back();
    // As a log, the same file goes to the plain list in file order: its first item is the
    // temporary path entry, not the alphabetically first one, and both advanced commands turn off.
    QCOMPARE(log->windowTitle(), QString("FileLoc | Log"));
    QVERIFY(log->sortedList()->isHidden());
    QCOMPARE(Items(log->plainList()).front(), Bytes("Temporary path = C:\\Temp"));
    QVERIFY(!Enabled("xReSave") && !Enabled("xAddTDS"));
  }

  // Each pair is a path and the format code GuessFormat must give it. The extension decides for
  // .pof, .txt, .log, .cnf and .bmp, in either case; the file named bank gives DSP under C:\Data
  // but X under C:\Data.Old.
  void guessTable() {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Queue\\orders.pof", "CFP"}, {"C:\\notes.txt", "CFP"},         {"C:\\logs\\run.log", "Log"},
        {"C:\\setup.cnf", "Log"},         {"C:\\Data\\bank", "DSP"},        {"C:\\pic.bmp", "X"},
        {"C:\\Data.Old\\bank", "X"},      {"C:\\Queue\\ORDERS.POF", "CFP"},
    };
    for (const auto& [path, code] : cases) QCOMPARE(MainBox::GuessFormat(path), Bytes(code));
  }

  void dataStorageListingRules() {
    // With a databank as the first argument, the second is a key looked up in it; the window's Tag
    // is the path that key holds, while its title uses the key.
    MainBox::pNewWindow("C:\\FileLoc", "Bank");
    BrowserWindow* bank = Browsers().back();
    QCOMPARE(bank->windowTitle(), QString("Bank | DSP"));
    QCOMPARE(bank->window().Tag, Bytes("C:\\Data\\bank"));
    // The orphan line is skipped, the line without "=" ends the listing, and
    // every item has one blank on each side of "=".
    std::vector<std::string> expected = {"Alpha = C:\\Data\\other", "beta = 2", "zeta = 1"};
    // The three items survive sorted case-insensitively ("Alpha" before "beta" before "zeta"),
    // each rewritten with exactly one blank around "=".
    QCOMPARE(Items(bank->sortedList()), expected);
  }

  // A command-flow queue shows only its top entry, blank line included, in the plain list, and
  // reading it leaves the file byte for byte as it was.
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
    // Neither key resolves to a databank, so no window opens.
    MainBox::pNewWindow("C:\\FileLoc", "fileloc");  // not the special name, and not in FileLoc
    MainBox::pNewWindow("C:\\FileLoc", "Nothing");
    Write("C:\\Data\\empty", "");
    // An empty first argument makes the second a path; an empty file yields no window either.
    MainBox::pNewWindow("", "C:\\Data\\empty");
    QVERIFY(Browsers().empty());
    // No opening succeeded, so no window slot is left taken.
    QCOMPARE(MainBox::State().slot_index, uint8_t(0));
    QVERIFY(!Enabled("xReSave"));  // the empty view disabled it
    // A missing queue file also yields no window.
    MainBox::pNewWindow("", "C:\\Queue\\missing.pof");
    QVERIFY(Browsers().empty());
    Trigger("mFormatExternal");
    // External format passes the path on and opens no browser; afterwards both advanced commands
    // must agree on being enabled or not.
    MainBox::pNewWindow("", "C:\\Data\\bank");  // handed to the desktop
    QVERIFY(Browsers().empty());
    QCOMPARE(Enabled("xAddTDS"), Enabled("xReSave"));
  }

  void followByDoubleClickAndByEnter() {
    Trigger("mOpenFileLoc");
    BrowserWindow* fileloc = Browsers().back();
    QListView* list = fileloc->sortedList();
    auto select = [&](const std::string& text) { Select(list, text); };
    select("Orders = C:\\Queue\\orders.pof");
    // The clicks go to the centre of the selected row's cell inside the viewport, where the list
    // receives mouse events.
    QRect cell = list->visualRect(list->currentIndex());
    // A double click is a press and release followed by the double-click press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Following an entry opens its value as a path, titled by that full path, and records it as
    // DataBank1 in the recent list; each further follow takes the next number.
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Queue\\orders.pof | CFP"));
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank1"), Bytes("C:\\Queue\\orders.pof"));

    select("Bank = C:\\Data\\bank");
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Data\\bank | DSP"));
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank2"), Bytes("C:\\Data\\bank"));

    size_t open = Browsers().size();
    // "relative = bank" holds no full path, so following it must open nothing, record nothing as
    // DataBank3 and report nothing fatal.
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
    // The listing of 4000 lines lets events run between lines, so the single-shot below fires
    // while pNewWindow is still listing.
    window_->SetEventInterval(0);  // events between the lines of the listing
    std::vector<std::string> seen;
    // Runs once, inside the listing: it activates other, records the main title, then activates
    // every other visible subwindow and records the title again; the expected pair shows the title
    // follows these activations mid-listing.
    QTimer::singleShot(0, [&] {
      window_->area()->setActiveSubWindow(other);
      seen.push_back(window_->windowTitle().toStdString());
      for (QMdiSubWindow* child : window_->area()->subWindowList())
        if (child != other && !child->isHidden()) window_->area()->setActiveSubWindow(child);
      seen.push_back(window_->windowTitle().toStdString());
    });
    MainBox::pNewWindow("", "C:\\Data\\big");
    QCOMPARE(seen, (std::vector<std::string>{"C:\\Data\\other", "C:\\FileLoc"}));
    // The activations must not cut the listing short: all 4000 entries arrive.
    QCOMPARE(Browsers().back()->SortedCount(), 4000L);
  }

  void reSaveSortedAndAddTdsOnTheActiveDatabank() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    Write("C:\\Data\\sorted", "b = 2\r\nA=1\r\nc =3\r\n");
    MainBox::pNewWindow("", "C:\\Data\\sorted");
    // Activating the first window and then the second makes the sorted databank the active one
    // through a real change of the active window.
    window_->area()->setActiveSubWindow(Browsers().front());
    window_->area()->setActiveSubWindow(Browsers().back());
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\sorted"));
    Trigger("xReSave");
    // ReSave rewrites the entries in case-insensitive key order, each as key, " = ", value and
    // CRLF: "b = 2", "A=1", "c =3" become "A = 1", "b = 2", "c = 3".
    QCOMPARE(Read("C:\\Data\\sorted"), Bytes("A = 1\r\nb = 2\r\nc = 3\r\n"));
    Trigger("xAddTDS");
    std::string content = Read("C:\\Data\\sorted");
    // After ReSave, AddTDS adds a TDS entry after a line break and an INTERNAL FLAG line to the
    // same active databank.
    QVERIFY(content.find("\r\nTDS=") != std::string::npos);
    QVERIFY(content.find("INTERNAL FLAG=EXISTS!\r\n") != std::string::npos);
  }

  void reSaveOfTheRootDatabankWindow() {
    Trigger("mOpenFileLoc");
    // Clearing the active window first makes the next call a real change, so the activation
    // handling runs and sets FileLoc as the active databank.
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\FileLoc"));
    Trigger("xReSave");
    std::string fileloc = Read("C:\\FileLoc");
    // The first 27 characters are "Bank = C:\Data\bank" (19), CRLF (2) and "Orders" (6): after
    // ReSave FileLoc opens with its alphabetically first entry in normalized form, followed by the
    // next key.
    QCOMPARE(fileloc.substr(0, 27), Bytes("Bank = C:\\Data\\bank\r\nOrders"));
  }

  // ReSave sorted acts on the window in front, whichever was opened last and
  // whatever opening failed since.
  void reSaveActsOnTheActiveWindowNotTheOneOpenedLast() {
    // other is written unsorted so that a ReSave on it shows in its content, while bank, opened
    // after it, must stay untouched.
    Write("C:\\Data\\other", "b = 2\r\nA=1\r\n");
    BrowserWindow* other = Opened("C:\\Data\\other");
    Opened("C:\\Data\\bank");
    window_->area()->setActiveSubWindow(other);
    // A failed opening shows a message but leaves the active window and the enabled state of
    // ReSave as they were.
    QCOMPARE(ClosingMessageBox([] { MainBox::pNewWindow("C:\\FileLoc", "Nothing"); }),
             QString("Nothing was opened: \"Nothing\" names no databank in C:\\FileLoc."));
    QCOMPARE(window_->area()->activeSubWindow(), other);
    QVERIFY(Enabled("xReSave"));
    std::string bank = Read("C:\\Data\\bank");
    QCOMPARE(ClosingMessageBox([this] { Trigger("xReSave"); }), QString());
    QCOMPARE(Read("C:\\Data\\other"), Bytes("A = 1\r\nb = 2\r\n"));
    QCOMPARE(Read("C:\\Data\\bank"), bank);
  }

  void reSaveNeverWritesOneDatabankIntoAnother() {
    Write("C:\\Data\\bank2", "x = 1\r\n");
    Write("C:\\Data\\bank", "keep = me\r\n");
    // bank holds one entry already in ReSave's normalized form, so a correct ReSave writes the
    // same bytes; any content from bank2 appearing in it would show.
    MainBox::pNewWindow("", "C:\\Data\\bank");
    BrowserWindow* bank = Browsers().back();
    MainBox::pNewWindow("", "C:\\Data\\bank2");
    window_->area()->setActiveSubWindow(bank);
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\bank"));
    QCOMPARE(ClosingMessageBox([this] { Trigger("xReSave"); }), QString());
    QCOMPARE(Read("C:\\Data\\bank"), Bytes("keep = me\r\n"));
    QCOMPARE(Read("C:\\Data\\bank2"), Bytes("x = 1\r\n"));
    // CaptionNames matches the path against the caption's part before " | " case-insensitively,
    // must not take bank2 for bank, and matches the FileLoc caption to c:\fileloc.
    QVERIFY(explorer::CaptionNames("c:\\data\\BANK | DSP", "C:\\Data\\bank"));
    QVERIFY(!explorer::CaptionNames("C:\\Data\\bank2 | DSP", "C:\\Data\\bank"));
    QVERIFY(explorer::CaptionNames("FileLoc | DSP", "c:\\fileloc"));
  }

  void reSaveRefusesToDropUnlistedLines() {
    // The bank listing stops at a line without "=", so the window holds fewer entries than the
    // file.
    std::string before = Read("C:\\Data\\bank");  // its listing stops at "no equals here"
    MainBox::pNewWindow("", "C:\\Data\\bank");
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\bank"));
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    // ReSave must refuse with a message naming what the listing does not hold, and leave the file
    // as read above.
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QVERIFY2(text.contains("does not list"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\bank"), before);
  }

  // The rule itself: the databank is replaced only when it holds exactly the
  // listed entries (as many times each, blank lines aside); else it is left
  // as it is, and the first item it lacks, or else the first line no item
  // shows, is told.
  void reSaveWritesOnlyWhatTheListingHolds() {
    using Kind = explorer::ListingCheck::Kind;
    // One row of the table: a label shown on failure, the file's content before (nullopt for no
    // file), the window's listed items, and the kind and line ReSaveSorted must report.
    struct Case {
      const char* what;
      std::optional<std::string> before;
      std::vector<std::string> items;
      Kind kind;
      std::string line;
    } cases[] = {
        {"the same entries",
         "b=2\r\n\r\n A = 1 \r\nc = \r\n",
         {"A = 1", "b = 2", "c = "},
         Kind::kAsListed,
         ""},
        {"an entry removed", "b=2\r\n", {"A = 1", "b = 2"}, Kind::kChangedSinceListed, "A = 1"},
        {"a value changed", "A=1\r\nb=3\r\n", {"A = 1", "b = 2"}, Kind::kChangedSinceListed, "b = 2"},
        {"listed twice, held once", "A=1\r\n", {"A = 1", "A = 1"}, Kind::kChangedSinceListed, "A = 1"},
        {"held twice, listed once", "A=1\r\nA = 1\r\n", {"A = 1"}, Kind::kUnlistedLine, "A = 1"},
        {"an entry added", "A=1\r\nz=26\r\n", {"A = 1"}, Kind::kUnlistedLine, "z=26"},
        {"a line without \"=\"", "A=1\r\nnote\r\n", {"A = 1"}, Kind::kUnlistedLine, "note"},
        {"an empty key", "A=1\r\n = x\r\n", {"A = 1"}, Kind::kUnlistedLine, " = x"},
        {"the file gone", std::nullopt, {"A = 1"}, Kind::kChangedSinceListed, "A = 1"},
    };
    const std::string db = "C:\\Data\\rule";
    for (const Case& c : cases) {
      // Removing the file before each case stops one case's content from reaching the next and
      // gives the nullopt case a missing file.
      std::filesystem::remove(Host(db));
      if (c.before) Write(db, *c.before);
      explorer::ListingCheck check = explorer::ReSaveSorted(db, c.items);
      QVERIFY2(check.kind == c.kind && check.line == c.line, c.what);
      std::string written;
      // What a successful ReSave must write: the items in their given order, each ended by CRLF;
      // for the first case "A = 1\r\nb = 2\r\nc = \r\n".
      for (const std::string& item : c.items) written += item + "\r\n";
      if (c.kind == Kind::kAsListed) {
        QCOMPARE(Read(db), written);
      } else if (c.before) {
        QCOMPARE(Read(db), *c.before);
      } else {
        // When the file was gone, a refusing ReSave must not create it.
        QVERIFY2(!std::filesystem::exists(Host(db)), c.what);
      }
    }
  }

  // An entry removed from the databank after its window listed it stays
  // removed: ReSave writes nothing and says that the file changed. So does
  // a value changed outside; the window's entries, listed again, are saved.
  void reSaveKeepsARemovalMadeAfterTheListing() {
    Write("C:\\Data\\sorted", "b = 2\r\nA=1\r\nC = 3\r\n");
    MainBox::pNewWindow("", "C:\\Data\\sorted");
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    QCOMPARE(Browsers().back()->SortedCount(), 3L);
    // The entry is removed behind the window's back after it listed three.
    Data::RemoveEntry("C:\\Data\\sorted", "C");
    std::string removed = Read("C:\\Data\\sorted");
    // RemoveEntry drops only the C line and leaves the others in their raw form.
    QCOMPARE(removed, Bytes("b = 2\r\nA=1\r\n"));
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QCOMPARE(Read("C:\\Data\\sorted"), removed);
    // The refusal names the item the file now lacks, in its listed form, and says nothing was
    // written; the removal then still holds.
    QVERIFY2(text.contains("changed since it was listed") && text.contains("C = 3") &&
                 text.contains("Nothing was written"),
             qPrintable(text));
    QCOMPARE(Data::Query("C:\\Data\\sorted", "C"), Bytes(""));
    // A value changed outside is refused the same way, naming the old listed item "b = 2".
    Data::Set("C:\\Data\\sorted", "b", "9");
    std::string changed = Read("C:\\Data\\sorted");
    text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QVERIFY2(text.contains("changed since it was listed") && text.contains("b = 2"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\sorted"), changed);
    // Refresh lists the two current entries again, after which ReSave succeeds with no message and
    // writes them normalized, b carrying the new value 9.
    Browsers().back()->action("Refresh")->trigger();
    QCOMPARE(Browsers().back()->SortedCount(), 2L);
    QCOMPARE(ClosingMessageBox([this] { Trigger("xReSave"); }), QString());
    QCOMPARE(Read("C:\\Data\\sorted"), Bytes("A = 1\r\nb = 9\r\n"));
  }

  void reSaveFailureLeavesTheOldContentWhole() {
    Write("C:\\Data\\sorted", "b = 2\r\nA=1\r\n");
    MainBox::pNewWindow("", "C:\\Data\\sorted");
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(Browsers().back());
    // Each pass installs a fresh failing host for one step of the save (write, sync, rename),
    // failing its first call with ENOSPC; the host is uninstalled as the pass's scope ends.
    for (auto op : {platform::FaultHost::kWrite, platform::FaultHost::kSync, platform::FaultHost::kRename}) {
      platform::FaultHost faults;
      platform::ScopedHost installed(faults);
      faults.FailNth(op, 1, ENOSPC);
      fatal_.clear();
      Trigger("xReSave");
      QCOMPARE(fatal_.size(), size_t(1));  // reported; the program would end here
      // Whichever step fails, the databank keeps its old content and the ".sorted.new" file beside
      // it does not remain.
      QCOMPARE(Read("C:\\Data\\sorted"), Bytes("b = 2\r\nA=1\r\n"));
      QVERIFY(!std::filesystem::exists(Host("C:\\Data\\.sorted.new")));
    }
  }

  void aSecondOpeningDuringAListingFillsItsOwnWindow() {
    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    bool opened = false;
    // Fires inside the big listing's event processing and starts a second opening before the first
    // one ends.
    QTimer::singleShot(0, [&] {
      opened = true;
      MainBox::pNewWindow("", "C:\\Data\\other");
    });
    MainBox::pNewWindow("", "C:\\Data\\big");
    QVERIFY(opened);
    std::vector<BrowserWindow*> shown = Browsers();
    QCOMPARE(shown.size(), size_t(2));
    for (BrowserWindow* browser : shown) {
      // Each window must end with its own databank's entries: all 3000 in the big one, the single
      // entry of other in the second.
      if (browser->window().Tag == "C:\\Data\\big") QCOMPARE(browser->SortedCount(), 3000L);
      if (browser->window().Tag == "C:\\Data\\other")
        QCOMPARE(Items(browser->sortedList()), std::vector<std::string>{"Colour = red"});
    }
  }

  void aListingWhoseFileVanishesKeepsWhatItListed() {
    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    // Once some lines are listed, another program deletes the file.
    QTimer vanish;
    // An interval of 0 makes the timer fire at each pass of the event loop, which the listing runs
    // between lines, until stopped.
    vanish.setInterval(0);
    connect(&vanish, &QTimer::timeout, [&] {
      // Slot 1 of window_slots is watched; once its view shows more than 10 entries the file is
      // deleted and the timer stopped, so this happens once.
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
    // The window keeps what it listed before the deletion, fewer than all, and a note tells why
    // the listing stopped, with no fatal report.
    QVERIFY(listed > 0 && listed < 3000);
    QCOMPARE(Browsers().back()->NoteText(), QString("listing stopped: the file is gone"));
  }

  void windowMenuListsTheOpenWindowsAndActivatesTheChosenOne() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    Trigger("mOpenFileLoc");
    QStringList titles;
    QList<QAction*> windows = WindowItems();
    for (QAction* item : windows) titles << item->text();
    // The Window menu lists open windows in opening order by their titles; the window opened last
    // is checked.
    QCOMPARE(titles, (QStringList{"C:\\Data\\other | DSP", "FileLoc | DSP"}));
    QVERIFY(windows.back()->isChecked());
    windows.front()->trigger();
    // Choosing an item activates that window, and the main title then shows its databank path.
    QCOMPARE(window_->windowTitle(), QString("C:\\Data\\other"));
  }

  // Entries show as a table: key and value columns under a header that
  // resizes them, and a detail pane for a value that its column cannot show
  // whole. The one-line rows are one click away, and the choice is kept.
  void entriesShowAsATableAndTheRowsChoiceIsKept() {
    std::string long_value(200, 'v');
    // The lines end in CRLF, so the lone "\n" stays inside the Lines value, which holds "one", a
    // line feed, and "two".
    Write("C:\\Data\\table", "Long = " + long_value + "\r\nLines = one\ntwo\r\nShort = s\r\n");
    BrowserWindow* window = Opened("C:\\Data\\table");
    QListView* list = window->sortedList();
    auto* header = window->findChild<QHeaderView*>("EntryColumns");
    auto* detail = window->findChild<QPlainTextEdit*>("EntryDetail");
    QVERIFY(window->ShowsTable() && header->isVisible());
    QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QString("Key"));
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QString("Value"));
    auto* columns = dynamic_cast<EntryColumnsDelegate*>(list->itemDelegate());
    QVERIFY(columns != nullptr);
    // Resizing the header's first section is passed to the delegate: 77 pixels in the header means
    // a key width of 77.
    header->resizeSection(0, 77);
    QCOMPARE(columns->KeyWidth(), 77);
    const struct {
      std::string item;
      QString detail;  // empty: the pane is hidden
    } cases[] = {
        {"Long = " + long_value, QString::fromStdString(long_value)},
        {"Lines = one\xE2\x90\x8Atwo", "one\ntwo"},  // the row shows the line feed as a sign
        {"Short = s", ""},
    };
    // For each row, the detail pane must show only when the value cannot be shown whole in its
    // column, and then hold the value whole, with a real line feed where the row shows a sign.
    for (const auto& c : cases) {
      Select(list, c.item);
      QCOMPARE(detail->isVisible(), !c.detail.isEmpty());
      if (!c.detail.isEmpty()) QCOMPARE(detail->toPlainText(), c.detail);
    }

    // One-line rows drop the header, the columns delegate and the detail pane, and the choice is
    // stored under "Rows" in the settings databank.
    Trigger("mOneLineRows");
    QVERIFY(!window->ShowsTable() && !header->isVisible());
    QVERIFY(dynamic_cast<EntryColumnsDelegate*>(list->itemDelegate()) == nullptr);
    Select(list, "Long = " + long_value);
    QVERIFY(!detail->isVisible());
    QCOMPARE(Data::Query("C:\\Vesk\\VESK Settings", "Rows"), Bytes("one line"));
    // The next start keeps the choice.
    window_->close();
    // After a restart the stored choice is read back: the menu item is checked and new windows
    // open without the table; toggling again stores "table".
    Start();
    QVERIFY(window_->action("mOneLineRows")->isChecked());
    QVERIFY(!Opened("C:\\Data\\table")->ShowsTable());
    Trigger("mOneLineRows");
    QVERIFY(Browsers().back()->ShowsTable());
    QCOMPARE(Data::Query("C:\\Vesk\\VESK Settings", "Rows"), Bytes("table"));
    QVERIFY(fatal_.empty());
  }

  // A click on a column's label orders the rows by it, a second click the
  // other way; the selection stays on its entry; find and F3 go by the rows
  // shown. The one-line rows keep the list's own order.
  void theTableSortsByKeyOrValue() {
    // Values are text, so by value "1" < "10" < "2" < "3"; keys compare without case, so "A" comes
    // before "b".
    Write("C:\\Data\\sort", "b = 3\r\nA = 2\r\nc = 1\r\nd = 10\r\n");
    BrowserWindow* window = Opened("C:\\Data\\sort");
    QListView* list = window->sortedList();
    auto* header = window->findChild<QHeaderView*>("EntryColumns");
    Select(list, "A = 2");
    const struct {
      int column;
      Qt::SortOrder order;
      std::vector<std::string> rows;
    } cases[] = {
        {1, Qt::AscendingOrder, {"c = 1", "d = 10", "A = 2", "b = 3"}},
        {1, Qt::DescendingOrder, {"b = 3", "A = 2", "d = 10", "c = 1"}},
        {0, Qt::DescendingOrder, {"d = 10", "c = 1", "b = 3", "A = 2"}},
        {0, Qt::AscendingOrder, {"A = 2", "b = 3", "c = 1", "d = 10"}},
    };
    for (const auto& c : cases) {
      // Setting the sort indicator acts as a click on the header; after each order the rows and
      // the selected entry ("A = 2") are checked.
      header->setSortIndicator(c.column, c.order);
      QCOMPARE(Items(list), c.rows);
      QCOMPARE(window->SelectedText(), Bytes("A = 2"));
    }
    header->setSortIndicator(1, Qt::AscendingOrder);
    window->SetBackgroundFilterFrom(1);  // as a long list is filtered: on a thread of its own
    window->findField()->setText("1");   // the rows that hold a 1, in the rows' order
    // The filter runs on its own thread, so QTRY_COMPARE waits for the result; only "c = 1" and "d
    // = 10" hold a 1, and they keep the value order set above.
    QTRY_COMPARE(Items(list), (std::vector<std::string>{"c = 1", "d = 10"}));
    window->findField()->clear();
    Trigger("mOneLineRows");
    // Leaving the table restores the list's own case-insensitive key order.
    QCOMPARE(Items(list), (std::vector<std::string>{"A = 2", "b = 3", "c = 1", "d = 10"}));
    QVERIFY(fatal_.empty());
  }

  void resizingFitsTheLists() {
    MainBox::pNewWindow("", "C:\\Data\\other");
    BrowserWindow* other = Browsers().back();
    other->resize(500, 400);
    // The columns' header, the list and the status bar under it share the
    // room that the window gives.
    QWidget* room = other->sortedList()->parentWidget();
    // At 500 by 400 the room works out to (7500 - 100) / 15 = 493 wide and (6000 - 350) / 15 = 376
    // high, the second rounded down from 376.67 by integer division.
    QCOMPARE(room->size(), QSize((500 * 15 - 100) / 15, (400 * 15 - 350) / 15));
    QCOMPARE(other->sortedList()->width(), room->width());
    auto* status = room->findChild<QStatusBar*>();
    auto* header = room->findChild<QHeaderView*>("EntryColumns");
    // The header, list and status bar stack with no gap, filling the room's height exactly.
    QCOMPARE(header->height() + other->sortedList()->height() + status->height(), room->height());
    other->ShowPlainList();
    QCOMPARE(other->plainList()->width(), other->sortedList()->width());
  }

  void enterWithNothingSelectedFollowsNothing() {
    Trigger("mOpenFileLoc");
    QListView* list = Browsers().back()->sortedList();
    // The focus frame stands on the first row, which is not selected.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    Press(list, Qt::Key_Return);
    QCOMPARE(Browsers().size(), size_t(1));
    // With no selection, Enter follows nothing: no window opens and the recent list file is never
    // created.
    QVERIFY(!std::filesystem::exists(Host("C:\\Temp\\VESK Recent")));
  }

  void aWindowThatEndsItsListingLeavesTheChosenWindowActive() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    // Activates other while the big listing is still running.
    QTimer::singleShot(0, [&] { window_->area()->setActiveSubWindow(other); });
    MainBox::pNewWindow("", "C:\\Data\\big");
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Data\\big | DSP"));
    QVERIFY(!Browsers().back()->isMinimized());
    // When the listing ends, the window chosen during it stays active and its databank names the
    // main window; the new window is still shown and not minimized.
    QCOMPARE(window_->area()->activeSubWindow(), other);
    QCOMPARE(MainBox::State().ActiveDataBank, Bytes("C:\\Data\\other"));
    QCOMPARE(window_->windowTitle(), QString("C:\\Data\\other"));
  }

  void advancedCommandsRefuseQueuesAndLogs() {
    // Each case opens a non-data window under its own load-as choice: the queue guessed as command
    // flow, other forced to log.
    const struct {
      const char* load_as;
      const char* path;
      const char* kind;
    } cases[] = {{"mFormatAuto", "C:\\Queue\\orders.pof", "a command-flow queue"},
                 {"mFormatASCII", "C:\\Data\\other", "a log"}};
    for (const auto& c : cases) {
      Trigger(c.load_as);
      BrowserWindow* shown = Opened(c.path);
      Trigger("mFormatAuto");
      // Opening bank after the other window makes it active and enables both commands.
      Opened("C:\\Data\\bank");  // a data-storage opening enables both commands
      QVERIFY(Enabled("xReSave") && Enabled("xAddTDS"));
      // bank, opened last, is the active subwindow, so it is kept to reactivate later.
      BrowserWindow* bank = static_cast<BrowserWindow*>(window_->area()->activeSubWindow());
      window_->area()->setActiveSubWindow(shown);
      QCOMPARE(window_->findChild<QLabel*>("AdvancedTarget")->text(),
               QString("Advanced: none, the active window shows ") + c.kind);
      // The commands follow the window in front, not the last opening.
      QVERIFY(!Enabled("xReSave") && !Enabled("xAddTDS"));
      std::string before = Read(c.path);
      // With a queue or log in front, both commands must do nothing: no message appears and the
      // file stays the same.
      for (const char* command : {"xAddTDS", "xReSave"})
        QCOMPARE(ClosingMessageBox([&] { Trigger(command); }), QString());
      QCOMPARE(Read(c.path), before);
      window_->area()->setActiveSubWindow(bank);
      // Bringing bank back to the front enables the commands again.
      QVERIFY(Enabled("xReSave") && Enabled("xAddTDS"));
      QVERIFY(fatal_.empty());
    }
  }

  void aListingThatStopsEarlySaysWhy() {
    // The file that vanishes midway: aListingWhoseFileVanishesKeepsWhatItListed.
    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    {
      platform::FaultHost faults;
      platform::ScopedHost installed(faults);
      // Once some lines are listed, another program changes the file, and
      // reading it again fails.
      QTimer change;
      change.setInterval(0);
      // Fires repeatedly until more than 10 entries are listed, then appends a line to the big
      // file, makes later reads of its path fail with EIO, and stops.
      connect(&change, &QTimer::timeout, [&] {
        const auto& listing = MainBox::State().window_slots[1];
        if (listing && listing->view && listing->view->SortedCount() > 10) {
          std::ofstream(Host("C:\\Data\\big"), std::ios::app) << "More = 1\r\n";
          faults.FailFrom(platform::FaultHost::kRead, 1, EIO, "Data/big");
          change.stop();
        }
      });
      change.start();
      MainBox::pNewWindow("", "C:\\Data\\big");
      BrowserWindow* failed = Browsers().back();
      QVERIFY(failed->SortedCount() > 0 && failed->SortedCount() < 3000);
      // The note must say reading stopped the listing and name the file; the partial listing
      // stays.
      QVERIFY2(failed->NoteText().startsWith("listing stopped: read") && failed->NoteText().contains("big"),
               qPrintable(failed->NoteText()));
    }
    // With the failing host gone, bank's note gives the line number of its first line without "=",
    // and the big file now lists without a note.
    QCOMPARE(Opened("C:\\Data\\bank")->NoteText(), QString("listing stopped: line 5 has no \"=\""));
    QCOMPARE(Opened("C:\\Data\\big")->NoteText(), QString());
    QVERIFY(fatal_.empty());
  }

  void statusBarsShowCountProgressAndTheAdvancedTarget() {
    auto* target = window_->findChild<QLabel*>("AdvancedTarget");
    QCOMPARE(target->text(), QString("Advanced: no databank window is active"));
    BrowserWindow* other = Opened("C:\\Data\\other");
    // The count reads "1 entry" in the singular and "3 entries" otherwise.
    QCOMPARE(other->CountText(), QString("1 entry"));
    QCOMPARE(Opened("C:\\Data\\bank")->CountText(), QString("3 entries"));
    // The window opened last is the one in front: the status names its databank.
    QCOMPARE(target->text(), QString("Advanced acts on C:\\Data\\bank"));
    window_->area()->setActiveSubWindow(other);
    QCOMPARE(target->text(), QString("Advanced acts on C:\\Data\\other"));

    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    int most = 0, seen_maximum = 0;
    QTimer watch;
    watch.setInterval(0);
    // Watches slot 1's progress bar while it is shown, keeping the largest value reached and the
    // first maximum seen.
    connect(&watch, &QTimer::timeout, [&] {
      const auto& listing = MainBox::State().window_slots[1];
      if (!listing || !listing->view) return;
      auto* bar = static_cast<BrowserWindow*>(listing->view)->findChild<QProgressBar*>();
      if (!bar->isHidden()) {
        most = std::max(most, bar->value());
        // The range first shown is the surveyed line count (the last step,
        // which finds the end, may stretch it by one).
        if (seen_maximum == 0) seen_maximum = bar->maximum();
      }
    });
    watch.start();
    BrowserWindow* big = Opened("C:\\Data\\big");
    watch.stop();
    QCOMPARE(seen_maximum, 3000);
    // The largest value may go one past the 3000 surveyed lines because the step that finds the
    // end also counts.
    QVERIFY(most > 0 && most <= 3001);  // the end's step counts too
    QVERIFY(big->findChild<QProgressBar*>()->isHidden());
    // Once the listing is done the bar hides, and the count uses a thousands separator.
    QCOMPARE(big->CountText(), QString("3,000 entries"));
  }

  // A write that goes on without the writers' lock (no lock file could be
  // made) is told in the main window's status bar.
  void aWriteWithoutTheLockIsToldInTheStatusBar() {
    platform::FaultHost host;
    platform::ScopedHost installed(host);
    // Opens from the second one on fail with EACCES for paths ending in the lock file's name, so
    // the lock cannot be created.
    host.FailFrom(platform::FaultHost::kOpen, 2, EACCES,
                  "/.unlocked.lock");  // the creation, not the first look
    Data::Set("C:\\Data\\unlocked", "Key", "1");
    // The write still happens, in the store's raw "key=value" form, and the status bar names the
    // databank written without the lock.
    QCOMPARE(Read("C:\\Data\\unlocked"), std::string("Key=1\r\n"));
    QString told = window_->statusBar()->currentMessage();
    QVERIFY2(told.contains("without the writers' lock") && told.contains("C:\\Data\\unlocked"),
             qPrintable(told));
  }

  void findNarrowsTheListWithoutRelisting() {
    BigDatabank("C:\\Data\\big", 1000);
    BrowserWindow* big = Opened("C:\\Data\\big");
    QListView* list = big->sortedList();
    std::string log = Read("C:\\Vesk\\Database_IO.log");
    // Ctrl+F shows the find field.
    Press(list, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(big->findField()->isVisible());
    // Key or value, case aside; never across the " = " between them.
    const std::pair<const char*, int> cases[] = {
        {"KEY12", 11}, {"value 99", 11}, {"y1 = v", 0}, {"e 1000", 1}, {"", 1000}};
    for (const auto& [text, rows] : cases) {
      big->findField()->setText(text);
      QCOMPARE(list->model()->rowCount(), rows);
    }
    big->findField()->setText("key12");
    QCOMPARE(big->CountText(), QString("11 of 1,000 entries"));
    std::vector<std::string> found = Items(list);
    QVERIFY(std::all_of(found.begin(), found.end(),
                        [](const std::string& item) { return item.find("Key12") == 0; }));
    Select(list, "Key123 = value 123");
    // Escape clears the filter and hides the field while the selection keeps its entry.
    QTest::keyClick(big->findField(), Qt::Key_Escape);
    QCOMPARE(list->model()->rowCount(), 1000);
    QVERIFY(!big->findField()->isVisible());
    QCOMPARE(big->SelectedText(), Bytes("Key123 = value 123"));
    // The IO log is unchanged, so filtering never went back to the databank.
    QCOMPARE(Read("C:\\Vesk\\Database_IO.log"), log);
  }

  void copyValueKeyOrEntry() {
    BrowserWindow* bank = Opened("C:\\Data\\bank");
    QListView* list = bank->sortedList();
    Select(list, "Alpha = C:\\Data\\other");
    // Ctrl+C copies the value, Ctrl+K the key and Ctrl+Shift+C the whole entry; the clipboard is
    // cleared first so a shortcut that copies nothing fails.
    const std::pair<QKeyCombination, const char*> cases[] = {
        {Qt::CTRL | Qt::Key_C, "C:\\Data\\other"},
        {Qt::CTRL | Qt::Key_K, "Alpha"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, "Alpha = C:\\Data\\other"},
    };
    for (const auto& [keys, expected] : cases) {
      QApplication::clipboard()->clear();
      Press(list, keys.key(), keys.keyboardModifiers());
      QCOMPARE(QApplication::clipboard()->text(), QString(expected));
    }
    // The three copy actions are attached to the list itself.
    for (const char* name : {"CopyValue", "CopyKey", "CopyEntry"})
      QVERIFY(list->actions().contains(bank->action(name)));
    BrowserWindow* queue = Opened("C:\\Queue\\orders.pof");
    Select(queue->plainList(), "ITEM = x");
    // In a command-flow queue's plain list, Ctrl+C copies the whole line.
    Press(queue->plainList(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("ITEM = x"));
  }

  void refreshKeepsSelectionAndScroll() {
    BigDatabank("C:\\Data\\big", 300);
    BrowserWindow* big = Opened("C:\\Data\\big");
    QListView* list = big->sortedList();
    Select(list, "Key200 = value 200");
    // Row 150 is scrolled to the top; its text is kept to find the same entry after the refresh.
    list->scrollTo(list->model()->index(150, 0), QAbstractItemView::PositionAtTop);
    std::string top = Items(list)[150];
    QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 150);
    // Another program adds an entry that sorts before both.
    Write("C:\\Data\\big", Read("C:\\Data\\big") + "A new = 1\r\n");
    Press(list, Qt::Key_F5);
    QCOMPARE(big->SortedCount(), 301L);
    QCOMPARE(big->SelectedText(), Bytes("Key200 = value 200"));
    // After F5 the selection and the top row stay on the same entries, though both now lie one row
    // lower.
    QCOMPARE(list->indexAt(QPoint(1, 1)).data().toString().toStdString(), top);
    QCOMPARE(big->windowTitle(), QString("C:\\Data\\big | DSP"));
    // An entry that is gone leaves the selection on the row that took its
    // place, here the last one.
    BigDatabank("C:\\Data\\big", 100);
    Press(list, Qt::Key_F5);
    QCOMPARE(big->SortedCount(), 100L);
    QCOMPARE(big->SelectedText(), Bytes("Key99 = value 99"));
  }

  // A window follows its file by default: a change outside lists it again,
  // keeps the selection, and a bar says what changed until it is closed.
  void aChangeOutsideIsListedAndTold() {
    Write("C:\\Data\\live", "Colour = red\r\nSize = 1\r\nOld = x\r\n");
    BrowserWindow* window = Opened("C:\\Data\\live");
    QListView* list = window->sortedList();
    Select(list, "Colour = red");
    auto* bar = window->findChild<QWidget*>("ChangedBar");
    QVERIFY(window->action("AutoRefresh")->isChecked() && !bar->isVisible());
    // Against the listing: Size changes from 1 to 5, New is added and Old removed.
    Write("C:\\Data\\live", "Colour = red\r\nSize = 5\r\nNew = y\r\n");  // another program
    QTRY_COMPARE(Items(list), (std::vector<std::string>{"Colour = red", "New = y", "Size = 5"}));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(window->findChild<QLabel*>("ChangedText")->text(),
             QString("Changed outside: \"New\" added: \"y\"; \"Size\": \"1\" → \"5\"; \"Old\" removed"));
    QCOMPARE(window->SelectedText(), Bytes("Colour = red"));
    Screenshot("changed-outside");
    window->findChild<QToolButton*>("ChangedBarClose")->click();
    QVERIFY(!bar->isVisible());
    // The window's own edits are no change outside.
    replies_ = {"blue"};
    Press(list, Qt::Key_F2);
    QTest::qWait(700);
    QVERIFY(!bar->isVisible());
    QVERIFY(fatal_.empty());
  }

  void autoRefreshListsABurstOfChangesOnce() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    // Counts the window's listings to show that several writes close together cause one.
    QSignalSpy listings(other, &BrowserWindow::listed);
    other->action("AutoRefresh")->setChecked(true);
    for (int i = 1; i <= 5; ++i)
      Write("C:\\Data\\other", "Colour = red\r\nSize = " + std::to_string(i) + "\r\n");
    QTRY_COMPARE(listings.size(), 1);
    // Waiting longer shows that no second listing follows; the one listing saw the last of the
    // five writes.
    QTest::qWait(800);
    QCOMPARE(listings.size(), 1);
    QCOMPARE(Items(other->sortedList()), (std::vector<std::string>{"Colour = red", "Size = 5"}));
    // A file replaced through a rename is still watched.
    Write("C:\\Data\\other.new", "Colour = tan\r\n");
    // The file is replaced through a rename; the window must still pick up the new content.
    std::filesystem::rename(Host("C:\\Data\\other.new"), Host("C:\\Data\\other"));
    QTRY_COMPARE(Items(other->sortedList()), std::vector<std::string>{"Colour = tan"});
    other->action("AutoRefresh")->setChecked(false);
    Write("C:\\Data\\other", "Colour = blue\r\n");
    // With AutoRefresh off, a later write leaves the list as it was.
    QTest::qWait(800);
    QCOMPARE(Items(other->sortedList()), std::vector<std::string>{"Colour = tan"});
  }

  void editsGoThroughTheStoreAndRefresh() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    QListView* list = other->sortedList();
    Select(list, "Colour = red");
    replies_ = {"deep blue"};
    // F2 sets the selected entry's value through the store: the list, Data::Query and the IO log
    // all show it.
    Press(list, Qt::Key_F2);
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = deep blue"});
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes("deep blue"));
    QVERIFY(Read("C:\\Vesk\\Database_IO.log").find("Set [Colour]") != std::string::npos);

    // The key is given with blanks around it; it is stored trimmed, and the file holds the store's
    // raw "key=value" form.
    replies_ = {" Size ", "10"};
    Press(list, Qt::Key_Insert);
    QCOMPARE(Items(list), (std::vector<std::string>{"Colour = deep blue", "Size = 10"}));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Colour=deep blue\r\nSize=10\r\n"));
    for (QStringList refused :
         {QStringList{"colour", "x"}, QStringList{"a=b", "x"}, QStringList{"Empty", " "}}) {
      replies_ = refused;
      QString text = ClosingMessageBox([&] { Press(list, Qt::Key_Insert); });
      QVERIFY2(text.contains("Nothing was changed"), qPrintable(text));
    }

    Select(list, "Size = 10");
    // With the confirmation declined, Delete removes nothing; once it is accepted the entry goes
    // from the list and from the databank.
    confirm_ = false;
    Press(list, Qt::Key_Delete);
    QCOMPARE(other->SortedCount(), 2L);
    confirm_ = true;
    Press(list, Qt::Key_Delete);
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = deep blue"});
    QCOMPARE(Data::Query("C:\\Data\\other", "Size"), Bytes(""));

    // A failed write is shown, and the window shows the file as it is.
    Select(list, "Colour = deep blue");
    replies_ = {"a value far longer than the one in place"};
    {
      platform::FaultHost faults;
      platform::ScopedHost installed(faults);
      // The first rename fails with EACCES, so the longer value is never stored; the message
      // begins with "Set value failed: " and the list keeps the old value.
      faults.FailNth(platform::FaultHost::kRename, 1, EACCES);
      QString text = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
      QVERIFY2(text.startsWith("Set value failed: "), qPrintable(text));
    }
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = deep blue"});
    QVERIFY(fatal_.empty());
    // Enter still follows.
    Write("C:\\Data\\other", "Colour = red\r\nNext = C:\\Data\\bank\r\n");
    Press(list, Qt::Key_F5);
    Select(list, "Next = C:\\Data\\bank");
    Press(list, Qt::Key_Return);
    QCOMPARE(Browsers().back()->windowTitle(), QString("C:\\Data\\bank | DSP"));
  }

  void aLongValueShowsWhollyInATipOnTheScreen() {
    std::string value;
    // 400 folder names in one value, far wider than the row can show.
    for (int i = 0; i < 400; ++i) value += "C:\\Folder" + std::to_string(i) + " ";
    Write("C:\\Data\\long", "Long = " + value + "\r\nShort = 1\r\n");
    BrowserWindow* window = Opened("C:\\Data\\long");
    QListView* list = window->sortedList();
    // Sends a tooltip event to the centre of the given row and returns the text shown, or an empty
    // text when no tip appears.
    auto tip_at = [&](int row) {
      QToolTip::hideText();
      QRect cell = list->visualRect(list->model()->index(row, 0));
      QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
      QApplication::sendEvent(list->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tip_at(1), QString());  // "Short = 1" is not cut off
    QString tip = tip_at(0);
    // The long value is split over several lines of the tip, which starts with the value's
    // beginning.
    QVERIFY(tip.count("<br>") > 3);
    QVERIFY(tip.contains("C:\\Folder0"));
    QWidget* label = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->inherits("QTipLabel") && widget->isVisible()) label = widget;
    QVERIFY(label != nullptr);
    QVERIFY(list->screen()->availableGeometry().contains(label->geometry()));
  }

  void windowMenuArrangesClosesAndTellsWindowsApart() {
    Trigger("mOpenFileLoc");
    Trigger("mOpenFileLoc");
    Opened("C:\\Data\\other");
    QStringList labels;
    QList<QAction*> windows = WindowItems();
    for (QAction* item : windows) labels << item->text();
    // Two windows of one databank are numbered in the menu too; the window of other keeps its
    // plain title.
    QCOMPARE(labels, (QStringList{"FileLoc | DSP (1)", "FileLoc | DSP (2)", "C:\\Data\\other | DSP"}));
    windows[1]->trigger();
    QCOMPARE(window_->area()->activeSubWindow(), Browsers()[1]);
    QRect area = window_->area()->viewport()->rect();
    // After tiling and after cascading, every window lies inside the viewport and the three stand
    // at three different corners.
    for (const char* arrange : {"mTile", "mCascade"}) {
      Trigger(arrange);
      std::set<std::pair<int, int>> corners;
      for (BrowserWindow* browser : Browsers()) {
        QVERIFY(area.contains(browser->geometry()));
        corners.insert({browser->x(), browser->y()});
      }
      QCOMPARE(corners.size(), size_t(3));
    }
    Trigger("mCloseAll");
    // Closed windows are deleted later; sending the posted deferred deletes removes them before
    // the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Browsers().empty());
    QVERIFY(!window_->windowIcon().isNull());

    // In a main window too small for its design size, a new window still fits.
    window_->resize(300, 220);
    // At 300 by 220 the viewport cannot hold that rectangle, yet a new window is fitted inside it.
    QVERIFY(!window_->area()->viewport()->rect().contains(QRect(3, 18, 427, 379)));
    BrowserWindow* fitted = Opened("C:\\Data\\other");
    QVERIFY(window_->area()->viewport()->rect().contains(fitted->geometry()));
  }

  void recentMenuReadsTheLastTenDifferentPaths() {
    std::string list;
    for (int i = 1; i <= 14; ++i) {
      // i = 5 and i = 10 give other; every other i gives its own bank path.
      std::string path = i % 5 == 0 ? "C:\\Data\\other" : "C:\\Data\\bank" + std::to_string(i);
      list += "DataBank" + std::to_string(i) + "=" + path + "\r\n";
    }
    // DataBank15 holds other again in different case, and one key is not a DataBank entry.
    list += "DataBank15=c:\\data\\OTHER\r\nOther key=C:\\Data\\x\r\n";
    Write("C:\\Temp\\VESK Recent", list);
    std::string log = Read("C:\\Vesk\\Database_IO.log");
    auto* menu = window_->findChild<QMenu*>("mRecent");
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction* item : menu->actions()) shown << item->text();
    // Newest first, each path once, compared without case: 15 (other, in its latest spelling), 14
    // down to 11, 10 skipped as other, 9 down to 6, 5 skipped, 4, which makes ten.
    QCOMPARE(shown, (QStringList{"c:\\data\\OTHER", "C:\\Data\\bank14", "C:\\Data\\bank13",
                                 "C:\\Data\\bank12", "C:\\Data\\bank11", "C:\\Data\\bank9", "C:\\Data\\bank8",
                                 "C:\\Data\\bank7", "C:\\Data\\bank6", "C:\\Data\\bank4"}));
    // Filling the menu reads the recent file without logging any query.
    QCOMPARE(Read("C:\\Vesk\\Database_IO.log"), log);
    menu->actions().front()->trigger();
    QCOMPARE(Browsers().back()->window().Tag, Bytes("c:\\data\\OTHER"));
    // Opening from the menu uses the shown spelling and leaves the recent file as it was.
    QCOMPARE(Read("C:\\Temp\\VESK Recent"), list);
  }

  void bareLineFeedsAreWarnedOfAndNotReSaved() {
    Write("C:\\Data\\unix", "b=2\na=1\n");
    QVERIFY(Opened("C:\\Data\\other")->NoteText().isEmpty());
    BrowserWindow* unix_file = Opened("C:\\Data\\unix");
    // A file whose lines end in LF alone is listed with a note; other, with CRLF, gets none.
    QVERIFY2(unix_file->NoteText().contains("LF only"), qPrintable(unix_file->NoteText()));
    window_->area()->setActiveSubWindow(nullptr);
    window_->area()->setActiveSubWindow(unix_file);
    // ReSave refuses such a file, names why, and leaves its bytes unchanged.
    QString text = ClosingMessageBox([this] { Trigger("xReSave"); });
    QVERIFY2(text.contains("LF only") && text.contains("Nothing was written"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\unix"), Bytes("b=2\na=1\n"));
  }

  void listModelsKeepQtsContract() {
    BrowserWindow* window = Opened("C:\\Data\\other");
    for (QListView* list : {window->sortedList(), window->plainList()}) {
      // The tester checks the model's signals and answers against Qt's rules while items are
      // added, filtered and cleared below.
      QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
      for (const char* text : {"m = 1", "A = 2", "z = 3", "a = 4", "M = 5"}) {
        if (list == window->sortedList())
          window->AddSortedItem(text);
        else
          window->AddPlainItem(text);
      }
      window->findField()->setText("4");
      // Only "a = 4" holds a 4; an item added while the filter is on must show among the filtered
      // rows.
      QCOMPARE(list->model()->rowCount(), 1);
      if (list == window->sortedList())
        window->AddSortedItem("b = 4");
      else
        window->AddPlainItem("b = 4");
      QCOMPARE(list->model()->rowCount(), 2);
      window->findField()->clear();
      // Clear empties the model with the filter already cleared.
      window->Clear();
      QCOMPARE(list->model()->rowCount(), 0);
    }
  }
};

// Creates the application and runs each private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ExplorerTest)
#include "explorer_test.moc"
