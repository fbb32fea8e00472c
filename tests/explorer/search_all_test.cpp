// Searching every databank, Go to, opening with an entry selected, and Back,
// through the explorer's real windows under the offscreen platform.
#include <sys/stat.h>

#include <QCheckBox>
#include <QCompleter>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "explorer/GoTo.h"
#include "explorer/Navigation.h"
#include "explorer/SearchAll.h"
#include "explorer/SearchAllWindow.h"
#include "tests/explorer/ExplorerFixture.h"

class SearchAllTest : public ExplorerFixture {
  Q_OBJECT

  SearchAllWindow* Search() const { return window_->findChild<SearchAllWindow*>("SearchAll"); }

  // Ctrl+Shift+F, the text typed and Enter, as a user does it; returns once
  // the search has ended.
  SearchAllWindow* SearchFor(const QString& text) {
    Press(window_.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    SearchAllWindow* search = Search();
    [&] {
      QVERIFY(search->isVisible());
      QVERIFY(search->textField()->hasFocus());
      QTest::keyClicks(search->textField(), text);
      QTest::keyClick(search->textField(), Qt::Key_Return);
      QTRY_VERIFY_WITH_TIMEOUT(!search->Running(), 20000);
    }();
    return search;
  }

  // The results as "databank | key | value", in the order found.
  static std::vector<std::string> Results(const SearchAllWindow* search) {
    std::vector<std::string> rows;
    QAbstractItemModel* model = search->results()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      std::string text;
      for (int column = 0; column < 3; ++column)
        text += (column > 0 ? " | " : "") + model->index(row, column).data().toString().toStdString();
      rows.push_back(text);
    }
    return rows;
  }

  BrowserWindow* Active() const { return qobject_cast<BrowserWindow*>(window_->area()->activeSubWindow()); }

  // Whether the selected row of the window's sorted list lies within its
  // viewport, and there in the middle, where a list that long allows.
  static bool SelectionShown(BrowserWindow* browser) {
    QListView* list = browser->sortedList();
    QRect row = list->visualRect(list->currentIndex());
    QRect shown = list->viewport()->rect();
    int rows = list->model()->rowCount();
    int from_end = std::min(list->currentIndex().row(), rows - 1 - list->currentIndex().row());
    bool centrable = from_end * row.height() > shown.height() / 2;
    return shown.contains(row) &&
           (!centrable || std::abs(row.center().y() - shown.center().y()) <= row.height());
  }

  // Answers the Go to dialog with `text` once it is shown, and opens it with Ctrl+L.
  void GoToTyping(const QString& text, QStringList* completions = nullptr) {
    bool answered = false;
    QTimer typist;
    typist.setInterval(5);
    connect(&typist, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->objectName() != "GoTo") return;
      auto* field = dialog->findChild<QLineEdit*>("GoToText");
      if (completions != nullptr) {
        QCompleter* completer = field->completer();
        completer->setCompletionPrefix(text);
        for (int row = 0; completer->setCurrentRow(row); ++row)
          *completions << completer->currentCompletion();
      }
      field->setText(text);
      answered = true;
      dialog->accept();
    });
    typist.start();
    Press(window_.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(answered);
  }

  // Lets events run until `done` holds (at most 30 s); whether it holds.
  static bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents();
    return done();
  }

  // Nested databanks: the root names a, a names b, b names a again (a cycle)
  // and c; a second name of a in other letter case and a link to b lead to
  // files read already; a dotted path and a missing file are no databanks;
  // c's listing ends at a line without "=".
  void NestedWorld() {
    Write("C:\\FileLoc",
          "Temporary path = C:\\Temp\r\nFirst = C:\\Data\\a\r\nAgain = c:\\DATA\\A\r\n"
          "Page = C:\\Web\\page.html\r\nGone = C:\\Data\\none\r\n");
    Write("C:\\Data\\a", "colour = red\r\nnext = C:\\Data\\b\r\n");
    Write("C:\\Data\\b", "Colour = blue\r\nback = C:\\Data\\a\r\ndeeper = see C:\\Data\\c\r\n");
    Write("C:\\Data\\c",
          "shade = COLOURLESS\r\n = colour passed over\r\nlink = C:\\Data\\link\r\nend\r\ncolour = after the "
          "end\r\n");
    Write("C:\\Web\\page.html", "colour = not a databank\r\n");
    std::filesystem::create_symlink(Host("C:\\Data\\b"), Host("C:\\Data\\link"));
  }

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  void searchReadsEveryNestedDatabankOnce() {
    NestedWorld();
    SearchAllWindow* search = SearchFor("colour");
    QCOMPARE(Results(search), (std::vector<std::string>{
                                  "C:\\Data\\a | colour | red",
                                  "C:\\Data\\b | Colour | blue",
                                  "C:\\Data\\c | shade | COLOURLESS",
                              }));
    QCOMPARE(search->countLabel()->text(), QString("3 matches in 3 databanks (4 searched)"));
    QCOMPARE(search->button()->text(), QString("Search"));
    // The root databank is searched too; letter case aside.
    search->Search("c:\\data\\A");
    QTRY_VERIFY(!search->Running());
    QCOMPARE(Results(search), (std::vector<std::string>{"C:\\FileLoc | First | C:\\Data\\a",
                                                        "C:\\FileLoc | Again | c:\\DATA\\A",
                                                        "C:\\Data\\b | back | C:\\Data\\a"}));
    QCOMPARE(search->countLabel()->text(), QString("3 matches in 2 databanks (4 searched)"));
    QVERIFY(fatal_.empty());
  }

  void searchFillsTheResultsInSlicesWhileTheWindowsWork() {
    BigDatabank("C:\\Data\\big", 20000);
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Big = C:\\Data\\big\r\n");
    Press(window_.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    SearchAllWindow* search = Search();
    QAbstractItemModelTester tester(search->results()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    search->textField()->setText("value");
    QTest::keyClick(search->textField(), Qt::Key_Return);
    // The search returned at once; a timer of the windows runs while it goes on.
    QVERIFY(search->Running());
    QCOMPARE(search->button()->text(), QString("Stop"));
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    QVERIFY(RunUntil([&] { return ran && !search->hits().empty(); }));
    QVERIFY(search->Running());
    QVERIFY(search->hits().size() < 20000);
    QVERIFY2(search->countLabel()->text().contains("; reading C:\\Data\\big"),
             qPrintable(search->countLabel()->text()));
    QTRY_VERIFY_WITH_TIMEOUT(!search->Running(), 60000);
    QCOMPARE(search->hits().size(), size_t(20000));
    QCOMPARE(search->countLabel()->text(), QString("20000 matches in 1 databank (5 searched)"));
  }

  void stopAndClosingEndTheSearchAtOnce() {
    BigDatabank("C:\\Data\\big", 200000);
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Big = C:\\Data\\big\r\nAfter = C:\\Data\\after\r\n");
    Write("C:\\Data\\after", "late = value after\r\n");
    Trigger("mSearchAll");
    SearchAllWindow* search = Search();
    for (const char* how : {"Stop", "close"}) {
      search->show();
      search->Search("value");
      QVERIFY(RunUntil([&] { return search->hits().size() > 100; }));
      if (QString(how) == "Stop")
        QTest::mouseClick(search->button(), Qt::LeftButton);
      else
        search->close();
      QVERIFY2(!search->Running(), how);
      size_t found = search->hits().size();
      QTest::qWait(100);
      QCOMPARE(search->hits().size(), found);
      QVERIFY(found < 200000);
      QVERIFY2(search->countLabel()->text().endsWith("; stopped"), qPrintable(search->countLabel()->text()));
      QVERIFY(!search->countLabel()->text().contains("reading"));
      QCOMPARE(search->button()->text(), QString("Search"));
      // The databank after the one being read was never reached.
      for (const explorer::SearchHit& hit : search->hits()) QCOMPARE(hit.databank, Bytes("C:\\Data\\big"));
    }
    QVERIFY(fatal_.empty());
  }

  // The search's options: letter case, whole words, a regular expression,
  // the databanks whose hits count; the results go to a CSV file.
  void searchOptionsNarrowWhatIsFoundAndTheResultsExport() {
    NestedWorld();
    SearchAllWindow* search = SearchFor("colour");
    auto* match_case = search->findChild<QCheckBox*>("SearchCase");
    auto* words = search->findChild<QCheckBox*>("SearchWords");
    auto* regex = search->findChild<QCheckBox*>("SearchRegex");
    auto* filter = search->findChild<QLineEdit*>("SearchFilter");
    const struct {
      const char* text;
      bool match_case, words, regex;
      const char* filter;
      std::vector<std::string> found;
    } cases[] = {
        {"Colour", true, false, false, "", {"C:\\Data\\b | Colour | blue"}},
        {"colour", false, true, false, "", {"C:\\Data\\a | colour | red", "C:\\Data\\b | Colour | blue"}},
        {"^sha.e$", false, false, true, "", {"C:\\Data\\c | shade | COLOURLESS"}},
        {"COLOUR|blue",
         true,
         false,
         true,
         "",
         {"C:\\Data\\b | Colour | blue", "C:\\Data\\c | shade | COLOURLESS"}},
        {"colour", false, false, false, "data\\b", {"C:\\Data\\b | Colour | blue"}},
    };
    for (const auto& c : cases) {
      match_case->setChecked(c.match_case);
      words->setChecked(c.words);
      regex->setChecked(c.regex);
      filter->setText(c.filter);
      search->Search(c.text);
      QTRY_VERIFY(!search->Running());
      QCOMPARE(Results(search), c.found);
    }
    std::string csv = Host("C:\\results.csv");
    search->ExportResults(csv);
    QCOMPARE(Read("C:\\results.csv"), Bytes("databank,key,value\r\nC:\\Data\\b,Colour,blue\r\n"));

    regex->setChecked(true);
    filter->clear();
    search->Search("(");
    QVERIFY(!search->Running());
    QVERIFY2(
        search->countLabel()->text().startsWith("Nothing was searched: search: not a regular expression: ("),
        qPrintable(search->countLabel()->text()));
    QVERIFY(fatal_.empty());
  }

  void anUnreadableDatabankIsCountedAndNamed() {
    NestedWorld();
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Locked = C:\\Data\\locked\r\nTorn = C:\\Data\\torn\r\n");
    Write("C:\\Data\\locked", "colour = never read\r\n");
    BigDatabank("C:\\Data\\torn", 20000);
    Write("C:\\Data\\torn", "colour = first\r\n" + Read("C:\\Data\\torn"));
    platform::FaultHost faults;
    platform::ScopedHost installed(faults);
    faults.FailFrom(platform::FaultHost::kOpen, 1, EACCES, "Data/locked");
    faults.FailNth(platform::FaultHost::kRead, 2, EIO, "Data/torn");  // after its first piece
    SearchAllWindow* search = SearchFor("colour");
    // The root names a and torn, a names b, b names c: torn's first line is read before the fault.
    QCOMPARE(Results(search),
             (std::vector<std::string>{"C:\\Data\\a | colour | red", "C:\\Data\\torn | colour | first",
                                       "C:\\Data\\b | Colour | blue", "C:\\Data\\c | shade | COLOURLESS"}));
    QString count = search->countLabel()->text();
    QCOMPARE(count, QString("4 matches in 4 databanks (6 searched); 2 could not be read: C:\\Data\\locked, "
                            "C:\\Data\\torn"));
    QString reasons = search->countLabel()->toolTip();
    QVERIFY2(reasons.contains("C:\\Data\\locked: open: permission denied") &&
                 reasons.contains("C:\\Data\\torn: read"),
             qPrintable(reasons));
    QVERIFY(fatal_.empty());
  }

  // What the search passes over is named with its reason, and not counted
  // as searched: an empty file, binary data, a first line without "=", a
  // FIFO, a link loop.
  void whatTheSearchPassesOverIsNamed() {
    Write("C:\\FileLoc",
          "Temporary path = C:\\Temp\r\nEmpty = C:\\Data\\empty\r\nBinary = C:\\Data\\binary\r\n"
          "Text = C:\\Data\\text\r\nFifo = C:\\Data\\fifo\r\nLoop = C:\\Data\\loop\r\nA = C:\\Data\\a\r\n");
    Write("C:\\Data\\empty", "");
    Write("C:\\Data\\binary", std::string("\x7f"
                                          "ELF\x02\x01\0\0colour=1\r\n",
                                          16));
    Write("C:\\Data\\text", "a note\r\ncolour = after it\r\n");
    Write("C:\\Data\\a", "colour = red\r\n");
    QCOMPARE(::mkfifo(Host("C:\\Data\\fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(Host("C:\\Data\\loop2"), Host("C:\\Data\\loop"));
    std::filesystem::create_symlink(Host("C:\\Data\\loop"), Host("C:\\Data\\loop2"));
    SearchAllWindow* search = SearchFor("colour");
    QCOMPARE(Results(search), std::vector<std::string>{"C:\\Data\\a | colour | red"});
    QCOMPARE(search->countLabel()->text(),
             QString("1 match in 1 databank (2 searched); 5 passed over: C:\\Data\\fifo, C:\\Data\\loop, "
                     "C:\\Data\\empty, C:\\Data\\binary, C:\\Data\\text"));
    QString reasons = search->countLabel()->toolTip();
    for (const char* reason : {"C:\\Data\\fifo: not a regular file",
                               "C:\\Data\\loop: a link that leads nowhere or round in a loop",
                               "C:\\Data\\empty: empty", "C:\\Data\\binary: holds binary data",
                               "C:\\Data\\text: lists no entries: its first line has no \"=\""})
      QVERIFY2(reasons.contains(reason), qPrintable(reasons));
    QVERIFY(fatal_.empty());
  }

  void enterOrADoubleClickOpensTheDatabankWithTheEntrySelected() {
    std::string big = BigDatabank("C:\\Data\\big", 2000);
    // Two entries of one key: the one found is the one selected.
    Write("C:\\Data\\big", big + "Twin = first\r\ntwin = second\r\n");
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Big = C:\\Data\\big\r\n");
    SearchAllWindow* search = SearchFor("1750");
    QCOMPARE(Results(search), (std::vector<std::string>{"C:\\Data\\big | Key1750 | value 1750"}));
    QTableView* results = search->results();
    results->setCurrentIndex(results->model()->index(0, 1));
    Press(results, Qt::Key_Return);
    QCOMPARE(Browsers().size(), size_t(1));
    BrowserWindow* opened = Active();
    QCOMPARE(opened->windowTitle(), QString("C:\\Data\\big | DSP"));
    QCOMPARE(opened->SelectedText(), Bytes("Key1750 = value 1750"));
    QTRY_VERIFY(SelectionShown(opened));

    search->Search("second");
    QTRY_VERIFY(!search->Running());
    QCOMPARE(search->hits().size(), size_t(1));
    QModelIndex cell = results->model()->index(0, 2);
    // A double click is a press and release followed by the double-click press.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(cell).center());
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(cell).center());
    QCOMPARE(Browsers().size(), size_t(2));
    QCOMPARE(Active()->SelectedText(), Bytes("twin = second"));
    QTRY_VERIFY(SelectionShown(Active()));

    // An entry of the root databank opens the root by its path; from the
    // keyboard alone, Down goes from the text into the results.
    search->Search("relative");
    QTRY_VERIFY(!search->Running());
    Press(search->textField(), Qt::Key_Down);
    QVERIFY(results->hasFocus());
    Press(results, Qt::Key_Enter);
    QCOMPARE(Active()->windowTitle(), QString("C:\\FileLoc | DSP"));
    QCOMPARE(Active()->SelectedText(), Bytes("relative = bank"));
    QVERIFY(fatal_.empty());
  }

  void goToOpensANameOrAPathAndTellsABadOne() {
    struct Case {
      QString typed;
      QString caption;  // empty: nothing opens
      QString message;  // a part of the message shown, when one is
    };
    const Case cases[] = {
        {"bank", "Bank | DSP", ""},  // a name, letter case aside
        {"  C:\\Data\\other ", "C:\\Data\\other | DSP", ""},
        {"fileloc", "FileLoc | DSP", ""},
        {"Nosuch", "", "Nothing was opened: \"Nosuch\" names no databank in C:\\FileLoc."},
        {"C:\\Data\\none", "", "Nothing was opened: C:\\Data\\none ("},
        {"Missing", "", "Nothing was opened: C:\\Data\\none ("},  // the path that the name holds
    };
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Missing = C:\\Data\\none\r\n");
    for (const Case& test : cases) {
      size_t windows = Browsers().size();
      size_t messages = messages_.size();
      GoToTyping(test.typed);
      if (test.caption.isEmpty()) {
        QCOMPARE(Browsers().size(), windows);
        QVERIFY2(messages_.size() == messages + 1 && messages_.back().contains(test.message),
                 qPrintable(test.typed));
      } else {
        QCOMPARE(messages_.size(), messages);
        QCOMPARE(Browsers().size(), windows + 1);
        QCOMPARE(Active()->windowTitle(), test.caption);
      }
    }
    QStringList completions;
    GoToTyping("o", &completions);
    QCOMPARE(completions, (QStringList{"Orders"}));
    completions.clear();
    GoToTyping("", &completions);
    QCOMPARE(completions, (QStringList{"Bank", "FileLoc", "Missing", "Orders", "relative", "STATUS",
                                       "Temporary path", "VESK Recent"}));
    QVERIFY(fatal_.empty());
  }

  // Return on a name that the completion offers goes there at once.
  void goToGoesWithOneReturnFromTheCompletions() {
    bool typed = false;
    QTimer typist;
    typist.setInterval(5);
    connect(&typist, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (typed || dialog == nullptr || dialog->objectName() != "GoTo") return;
      typed = true;
      auto* field = dialog->findChild<QLineEdit*>("GoToText");
      QTest::keyClicks(field, "ord");
      QAbstractItemView* popup = field->completer()->popup();
      QVERIFY(QTest::qWaitFor([popup] { return popup->isVisible(); }));
      QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Return);
    });
    typist.start();
    size_t windows = Browsers().size();
    Press(window_.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(typed);
    QCOMPARE(Browsers().size(), windows + 1);
    QCOMPARE(Active()->windowTitle(), QString("Orders | CFP"));
    QVERIFY(fatal_.empty());
  }

  void openWithEntrySelectsTheFirstEntryOfTheKey() {
    // What vesk --open NAME --select KEY does.
    BigDatabank("C:\\Data\\big", 3000);
    Write("C:\\Data\\big", Read("C:\\Data\\big") + "KEY2999 = again\r\n");
    Write("C:\\FileLoc", Read("C:\\FileLoc") + "Big = C:\\Data\\big\r\n");
    struct Case {
      std::string name, key, selected;
    };
    const Case cases[] = {
        {"Bank", "BETA", "beta = 2"},
        {"big", "key2999", "KEY2999 = again"},  // the first row of the sorted list
        {"C:\\Data\\big", "Key12", "Key12 = value 12"},
        {"FileLoc", "orders", "Orders = C:\\Queue\\orders.pof"},
        {"Bank", "nosuch", ""},
    };
    for (const Case& test : cases) {
      BrowserWindow* opened = explorer::OpenWithEntry(test.name, test.key);
      QVERIFY(opened != nullptr);
      QCOMPARE(opened, Active());
      QCOMPARE(opened->SelectedText(), test.selected);
      if (!test.selected.empty()) QTRY_VERIFY(SelectionShown(opened));
    }
    QCOMPARE(explorer::OpenWithEntry("C:\\Data\\none", "x"), nullptr);
    // An opening that shows nothing gives no window, whatever became of the one it made.
    Write("C:\\Data\\empty", "");
    for (const char* path : {"C:\\Data\\none", "C:\\Data\\empty"}) {
      explorer::Opened opened = explorer::OpenWindow("", path);
      QVERIFY2(!opened.shown && opened.window == nullptr, path);
    }
  }

  // The path bar shows where the window in front is, and goes where a name
  // or path typed there says; Forward undoes Back; favourites are kept in a
  // databank of the program folder; Go to and search-all openings go on the
  // recent list; Ctrl+F4 closes the window in front.
  void navigationKeepsTheWayBackAndForward() {
    auto* path = window_->findChild<QLineEdit*>("PathField");
    Trigger("mOpenFileLoc");
    BrowserWindow* root = Active();
    QCOMPARE(path->text(), QString("C:\\FileLoc"));
    Select(root->sortedList(), "Bank = C:\\Data\\bank");
    Press(root->sortedList(), Qt::Key_Return);
    BrowserWindow* bank = Active();
    QCOMPARE(path->text(), QString("C:\\Data\\bank"));

    Press(bank->sortedList(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Active(), root);
    Press(root->sortedList(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Active(), bank);
    Press(bank->sortedList(), Qt::Key_Right, Qt::AltModifier);  // nothing left to go forward to
    QCOMPARE(Active(), bank);
    QVERIFY(window_->statusBar()->currentMessage().startsWith("Forward:"));

    // The path bar: typed, Return; the opening goes on the recent list.
    path->setFocus();
    path->setText("C:\\Data\\other");
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(Active()->windowTitle(), QString("C:\\Data\\other | DSP"));
    QCOMPARE(Data::FindSerial("C:\\Temp\\VESK Recent", "DataBank", "C:\\Data\\other"), Bytes("DataBank2"));

    Press(Active()->sortedList(), Qt::Key_D, Qt::ControlModifier);
    Press(Active()->sortedList(), Qt::Key_D, Qt::ControlModifier);  // once only
    window_->area()->setActiveSubWindow(root);
    Press(root->sortedList(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Read("C:\\Vesk\\VESK Favourites"),
             Bytes("Favourite1=C:\\Data\\other\r\nFavourite2=C:\\FileLoc\r\n"));
    auto* favourites = window_->findChild<QMenu*>("mFavourites");
    emit favourites->aboutToShow();
    QStringList shown;
    for (QAction* item : favourites->actions()) shown << item->text();
    QCOMPARE(shown, (QStringList{"C:\\Data\\other", "C:\\FileLoc"}));
    size_t windows = Browsers().size();
    favourites->actions().front()->trigger();
    QCOMPARE(Browsers().size(), windows + 1);
    QCOMPARE(Active()->windowTitle(), QString("C:\\Data\\other | DSP (2)"));

    BrowserWindow* front = Active();
    Press(front->sortedList(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Browsers().size(), windows);
    QVERIFY(fatal_.empty());
  }

  void backActivatesTheWindowFollowedFromWhileItIsOpen() {
    Trigger("mOpenFileLoc");
    BrowserWindow* root = Active();
    Select(root->sortedList(), "Bank = C:\\Data\\bank");
    Press(root->sortedList(), Qt::Key_Return);
    BrowserWindow* bank = Active();
    QCOMPARE(bank->windowTitle(), QString("C:\\Data\\bank | DSP"));
    Select(bank->sortedList(), "Alpha = C:\\Data\\other");
    Press(bank->sortedList(), Qt::Key_Return);
    BrowserWindow* other = Active();
    QCOMPARE(other->windowTitle(), QString("C:\\Data\\other | DSP"));
    // A window opened otherwise leads back nowhere.
    BrowserWindow* plain = Opened("C:\\Data\\other");
    QCOMPARE(Active(), plain);
    Press(plain->sortedList(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Active(), plain);

    window_->area()->setActiveSubWindow(other);
    Press(other->sortedList(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Active(), bank);
    Press(bank->sortedList(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Active(), root);
    // A second window followed from the root.
    Select(root->sortedList(), "Bank = C:\\Data\\bank");
    Press(root->sortedList(), Qt::Key_Return);
    BrowserWindow* bank2 = Active();
    QVERIFY(bank2 != bank && bank2 != root);

    // The origin closed: Back stays where it is, whether the closed window's
    // state is gone or still held elsewhere.
    for (bool held : {true, false}) {
      BrowserWindow* origin = held ? bank : root;
      BrowserWindow* from = held ? other : bank2;
      std::shared_ptr<aWindow::Window> kept = held ? origin->window().shared_from_this() : nullptr;
      QPointer<BrowserWindow> closing = origin;
      origin->close();
      QTRY_VERIFY(closing.isNull());
      // The two ways a link leads nowhere: a closed window's state, or none.
      if (held)
        QVERIFY(kept->view == nullptr);
      else
        QVERIFY(from->window().followed_from.expired());
      window_->statusBar()->clearMessage();
      Press(from->sortedList(), Qt::Key_Left, Qt::AltModifier);
      QCOMPARE(Active(), from);
      QVERIFY(window_->statusBar()->currentMessage().startsWith("Back:"));
    }
    QVERIFY(fatal_.empty());
  }

  void theGoMenuComesAfterTheExistingMenus() {
    QStringList menus;
    for (QAction* item : window_->menuBar()->actions()) menus << QString(item->text()).remove('&');
    QCOMPARE(menus, (QStringList{"Open FileLoc", "Recent", "Load as", "Advanced", "Window", "Go"}));
    QCOMPARE(window_->action("mGoTo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QCOMPARE(window_->action("mBack")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
    QCOMPARE(window_->action("mSearchAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  }
};

QTEST_MAIN(SearchAllTest)
#include "search_all_test.moc"
