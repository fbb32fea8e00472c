// Commands act on the window the user sees, and edits never overwrite what
// another program wrote since the window listed it.
#include <QPlainTextEdit>

#include "tests/explorer/ExplorerFixture.h"

class ActingTest : public ExplorerFixture {
  Q_OBJECT

  QString Target() const { return window_->findChild<QLabel*>("AdvancedTarget")->text(); }
  QString Told() const { return window_->statusBar()->currentMessage(); }
  BrowserWindow* Active() const { return qobject_cast<BrowserWindow*>(window_->area()->activeSubWindow()); }

  // The recent list's item `text`, chosen from the Recent menu.
  void ChooseRecent(const QString& text) {
    auto* menu = window_->findChild<QMenu*>("mRecent");
    emit menu->aboutToShow();
    for (QAction* item : menu->actions())
      if (item->text() == text) return item->trigger();
    QFAIL(qPrintable("no recent item " + text));
  }

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  // Each way of opening leaves the new window in front, and the advanced
  // commands act on it: never on C:\FileLoc behind it.
  void advancedActsOnTheOpenedWindowHoweverItOpened() {
    Trigger("mOpenFileLoc");
    QListView* fileloc = Browsers().back()->sortedList();
    Select(fileloc, "Bank = C:\\Data\\bank");
    Press(fileloc, Qt::Key_Return);
    BrowserWindow* bank = Browsers().back();
    QCOMPARE(Active(), bank);
    QCOMPARE(window_->windowTitle(), QString("C:\\Data\\bank"));
    QCOMPARE(Target(), QString("Advanced acts on C:\\Data\\bank"));
    QVERIFY(Enabled("xReSave") && Enabled("xAddTDS"));
    std::string root = Read("C:\\FileLoc");
    Trigger("xAddTDS");
    QCOMPARE(Read("C:\\FileLoc"), root);
    QVERIFY(Read("C:\\Data\\bank").find("INTERNAL FLAG=EXISTS!\r\n") != std::string::npos);

    Data::AppendSerial("C:\\Temp\\VESK Recent", "DataBank", "C:\\Data\\other");
    ChooseRecent("C:\\Data\\other");
    QCOMPARE(Active()->Caption(), std::string("C:\\Data\\other | DSP"));
    QCOMPARE(Target(), QString("Advanced acts on C:\\Data\\other"));
    Trigger("xAddTDS");
    QCOMPARE(Read("C:\\FileLoc"), root);
    QVERIFY(Read("C:\\Data\\other").find("TDS=") != std::string::npos);
    // The window shows the records it was given.
    std::vector<std::string> listed = Items(Active()->sortedList());
    QVERIFY(std::find(listed.begin(), listed.end(), "INTERNAL FLAG = EXISTS!") != listed.end());
    QVERIFY(fatal_.empty());
  }

  // A window opened from the keyboard takes the keys at once: Down and Enter
  // follow an entry without a click.
  void theOpenedWindowTakesTheKeys() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    Trigger("mOpenFileLoc");
    QListView* list = Browsers().back()->sortedList();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the second entry, Orders
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(Active()->Caption()), QString("C:\\Queue\\orders.pof | CFP"));
  }

  // Close all leaves nothing for the advanced commands to act on.
  void closeAllLeavesNoTarget() {
    Opened("C:\\Data\\other");
    Opened("C:\\Data\\bank");
    QVERIFY(Enabled("xAddTDS"));
    Trigger("mCloseAll");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!Enabled("xReSave") && !Enabled("xAddTDS"));
    QCOMPARE(Target(), QString("Advanced: no databank window is active"));
    QCOMPARE(window_->windowTitle(), QString("NUVIK Vesk"));
    std::string before = Read("C:\\Data\\bank");
    MainBox::AddUpdateTdsRecord();
    QCOMPARE(Read("C:\\Data\\bank"), before);
  }

  void cascadeKeepsTheWindowsUsable() {
    window_->resize(1000, 760);
    for (int windows = 1; windows <= 3; ++windows) {
      Opened("C:\\Data\\other");
      Trigger("mCascade");
      std::set<std::pair<int, int>> corners;
      for (BrowserWindow* browser : Browsers()) {
        QVERIFY2(browser->height() > 200 && browser->width() > 300,
                 qPrintable(QString("%1x%2").arg(browser->width()).arg(browser->height())));
        QVERIFY(window_->area()->viewport()->rect().contains(browser->geometry()));
        corners.insert({browser->x(), browser->y()});
      }
      QCOMPARE(corners.size(), size_t(windows));
    }
  }

  // After Cascade every window's title bar shows: none lies under a window
  // stacked above it, and the active window stays active.
  void cascadeShowsEveryTitleBar() {
    window_->resize(1000, 760);
    Opened("C:\\Data\\other");
    BrowserWindow* bank = Opened("C:\\Data\\bank");
    Opened("C:\\Data\\other");
    window_->area()->setActiveSubWindow(bank);
    Trigger("mCascade");
    QApplication::processEvents();
    QList<QMdiSubWindow*> stack = window_->area()->subWindowList(QMdiArea::StackingOrder);
    stack.erase(std::remove_if(stack.begin(), stack.end(), [](QMdiSubWindow* w) { return w->isHidden(); }),
                stack.end());
    QCOMPARE(stack.size(), 3);
    for (int i = 0; i < stack.size(); ++i) {
      QRect frame = stack[i]->geometry();
      QPoint title(frame.left() + frame.width() / 2, frame.top() + 4);
      for (int above = i + 1; above < stack.size(); ++above)
        QVERIFY2(!stack[above]->geometry().contains(title),
                 qPrintable(stack[i]->windowTitle() + " under " + stack[above]->windowTitle()));
    }
    QCOMPARE(Active(), bank);
  }

  // Every edit is a compare-and-set against what the window showed.
  void anEditNeverOverwritesAChangeMadeOutside() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    QListView* list = other->sortedList();
    Write("C:\\Data\\other", "Colour = green\r\n");  // another program, after the listing
    Select(list, "Colour = red");
    replies_ = {"blue"};
    QString text = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
    QVERIFY2(text.contains("refused") && text.contains("now it holds \"green\""), qPrintable(text));
    QCOMPARE(dialogs_, 0);  // told before the user could type
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Colour = green\r\n"));
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = green"});

    Write("C:\\Data\\other", "Size = 1\r\n");  // the key removed outside
    Select(list, "Colour = green");
    text = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
    QVERIFY2(text.contains("now it is not there"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Size = 1\r\n"));

    Select(list, "Size = 1");
    Write("C:\\Data\\other", "Size = 2\r\n");
    text = ClosingMessageBox([&] { Press(list, Qt::Key_Delete); });  // refused before it asks
    QVERIFY2(text.contains("refused"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Size = 2\r\n"));

    replies_ = {"Size", "3"};  // added outside meanwhile too
    text = ClosingMessageBox([&] { Press(list, Qt::Key_Insert); });
    QVERIFY2(text.contains("has an entry \"Size\" already"), qPrintable(text));
    replies_ = {"Colour", "3"};
    Write("C:\\Data\\other", "Other = 1\r\nColour = 9\r\n");
    text = ClosingMessageBox([&] { Press(list, Qt::Key_Insert); });
    QVERIFY2(text.contains("now it holds \"9\""), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Other = 1\r\nColour = 9\r\n"));
    QVERIFY(fatal_.empty());
  }

  void anEmptyValueAsksBeforeItRemoves() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    QListView* list = other->sortedList();
    Select(list, "Colour = red");
    replies_ = {"  "};
    confirm_ = false;
    QString asked = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
    QVERIFY2(asked.contains("removes \"Colour\""), qPrintable(asked));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Colour = red\r\n"));
    confirm_ = true;
    Select(list, "Colour = red");
    Press(list, Qt::Key_F2);
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes(""));
    QCOMPARE(other->SortedCount(), 0L);
  }

  // Undo and Redo replay the window's edits one by one, each refused when
  // the entry changed since.
  void undoAndRedoReplayEditsAsCompareAndSets() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    QListView* list = other->sortedList();
    Select(list, "Colour = red");
    replies_ = {"deep blue"};
    Press(list, Qt::Key_F2);
    replies_ = {"Size", "10"};
    Press(list, Qt::Key_Insert);
    QCOMPARE(Items(list), (std::vector<std::string>{"Colour = deep blue", "Size = 10"}));
    // The title bar holds a short title; the databank is named inside.
    QCOMPARE(entry_dialogs_, QStringList{"Add entry: A new entry of C:\\Data\\other:"});
    QCOMPARE(list->accessibleName(), QString("Entries of C:\\Data\\other"));

    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = deep blue"});
    QCOMPARE(Told(), QString("Undo: \"Size\" in C:\\Data\\other removed again"));
    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Items(list), std::vector<std::string>{"Colour = red"});
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes("red"));
    Screenshot("undo");
    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Told(), QString("Nothing to undo in C:\\Data\\other"));

    Press(list, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes("deep blue"));
    // Another program changes the entry that the next redo would set.
    Write("C:\\Data\\other", "Colour = deep blue\r\nSize = 7\r\n");
    QString text =
        ClosingMessageBox([&] { Press(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    QVERIFY2(text.startsWith("Redo refused") && text.contains("now it holds \"7\""), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Colour = deep blue\r\nSize = 7\r\n"));
    QCOMPARE(Items(list), (std::vector<std::string>{"Colour = deep blue", "Size = 7"}));
    // A new edit ends what could be redone.
    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes("red"));
    Select(list, "Size = 7");
    replies_ = {"8"};
    Press(list, Qt::Key_F2);
    Press(list, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Told(), QString("Nothing to redo in C:\\Data\\other"));
    QCOMPARE(Data::Query("C:\\Data\\other", "Colour"), Bytes("red"));
    QVERIFY(fatal_.empty());
  }

  // Before a write that would drop lines or put its entry behind the line
  // where the listing stops, the user is asked, with the lines named; a "No"
  // leaves the file as it was.
  void anEditThatWouldHideItsEntryOrDropLinesAsksFirst() {
    const std::string file = "=no key\r\neq = a=b=c\r\nmid = 1\r\n\r\n[section]\r\ntrail = x\r\n";
    const struct {
      const char* name;
      Qt::Key key;
      const char* item;  // selected
      QStringList replies;
      const char* asked;  // "": no question
      const char* after;  // the file once the user said yes
    } cases[] = {
        {"a longer value",
         Qt::Key_F2,
         "eq = a=b=c",
         {"a longer value"},
         "Set value of \"eq\" in C:\\Data\\eq: The store would rewrite the file and leave out line 1 \"=no "
         "key\"; line 4 \"\". \"eq\" would stand behind line 5 \"[section]\", where the listing stops: "
         "neither "
         "this window nor \"nuvik list\" would show it. Write it all the same?",
         "mid = 1\r\n[section]\r\ntrail = x\r\neq=a longer value\r\n"},
        {"a new entry",
         Qt::Key_Insert,
         "mid = 1",
         {"new", "1"},
         "Add entry of \"new\" in C:\\Data\\eq: \"new\" would stand behind line 4 \"\", where the listing "
         "stops: neither this window nor \"nuvik list\" would show it. Write it all the same?",
         "=no key\r\neq = a=b=c\r\nmid = 1\r\n\r\n[section]\r\ntrail = x\r\nnew=1\r\n"},
        {"a removal",
         Qt::Key_Delete,
         "mid = 1",
         {},
         "The store would rewrite the file and leave out line 1 \"=no key\"; line 4 \"\". Remove \"mid\" "
         "from C:\\Data\\eq?",
         "eq = a=b=c\r\n[section]\r\ntrail = x\r\n"},
        {"a value that fits in place",
         Qt::Key_F2,
         "eq = a=b=c",
         {"short"},
         "",
         "=no key\r\neq =short \r\nmid = 1\r\n\r\n[section]\r\ntrail = x\r\n"},
    };
    for (const auto& c : cases) {
      Write("C:\\Data\\eq", file);
      BrowserWindow* window = Opened("C:\\Data\\eq");
      QListView* list = window->sortedList();
      for (bool yes : {false, true}) {
        Select(list, c.item);
        replies_ = c.replies;
        confirm_ = yes;
        messages_.clear();
        Press(list, c.key);
        if (*c.asked == '\0') {
          QVERIFY2(messages_.empty(), c.name);
        } else {
          QVERIFY2(messages_.size() == 1, c.name);
          QCOMPARE(messages_.front(), QString(c.asked));
        }
        QCOMPARE(Read("C:\\Data\\eq"), yes || *c.asked == '\0' ? Bytes(c.after) : file);
        if (*c.asked == '\0') break;
      }
      window->close();
    }
    QVERIFY(fatal_.empty());
  }

  // A paste sets the entries of the lines "key = value" on the clipboard:
  // each an edit of its own, asked about where it would drop lines, and
  // undone alike.
  void aPasteSetsTheCopiedEntries() {
    Write("C:\\Data\\paste", "=no key\r\nColour = red\r\nSize = 1\r\n");
    BrowserWindow* window = Opened("C:\\Data\\paste");
    QListView* list = window->sortedList();
    QApplication::clipboard()->setText("Colour = green\nnot an entry\r\nShape=round\r\n");
    confirm_ = false;  // the question of the value that does not fit: no
    messages_.clear();
    Press(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(messages_.size(), size_t(1));
    QVERIFY2(messages_.front().startsWith(
                 "Paste of \"Colour\" in C:\\Data\\paste: The store would rewrite the file "
                 "and leave out line 1 \"=no key\"."),
             qPrintable(messages_.front()));
    QCOMPARE(Read("C:\\Data\\paste"), Bytes("=no key\r\nColour = red\r\nSize = 1\r\nShape=round\r\n"));
    QCOMPARE(Items(list), (std::vector<std::string>{"Colour = red", "Shape = round", "Size = 1"}));
    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Read("C:\\Data\\paste"), Bytes("=no key\r\nColour = red\r\nSize = 1\r\n"));
    QApplication::clipboard()->setText("nothing to set");
    Press(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window_->statusBar()->currentMessage(),
             QString("Paste: the clipboard holds no line \"key = value\""));
    QVERIFY(fatal_.empty());
  }

  // Undo puts back exactly the lines an edit took out, in their places, and
  // Redo makes the edit again byte for byte.
  void undoRestoresTheLinesInTheirPlaces() {
    const struct {
      const char* name;
      const char* file;
      Qt::Key key;
      const char* item;
      QStringList replies;
      const char* edited;
    } cases[] = {
        {"a key on two lines removed",
         "Other = x\r\nA = 1\r\nOTHER = y\r\nB = 2\r\n",
         Qt::Key_Delete,
         "Other = x",
         {},
         "A = 1\r\nB = 2\r\n"},
        {"a key on one line removed",
         "A = 1\r\nOther = x\r\nB = 2\r\n",
         Qt::Key_Delete,
         "Other = x",
         {},
         "A = 1\r\nB = 2\r\n"},
        {"a longer value moves the line to the end",
         "A = 1\r\nOther = x\rB = 2\r\n=z",
         Qt::Key_F2,
         "Other = x",
         {"longer"},
         "A = 1\r\nB = 2\r\nOther=longer\r\n"},
        {"a value in place",
         "Other = xyz\r\nB = 2\r\n",
         Qt::Key_F2,
         "Other = xyz",
         {"a"},
         "Other =a   \r\nB = 2\r\n"},
    };
    for (const auto& c : cases) {
      Write("C:\\Data\\undo", c.file);
      BrowserWindow* window = Opened("C:\\Data\\undo");
      QListView* list = window->sortedList();
      Select(list, c.item);
      replies_ = c.replies;
      confirm_ = true;
      Press(list, c.key);
      QVERIFY2(Read("C:\\Data\\undo") == c.edited, c.name);
      Press(list, Qt::Key_Z, Qt::ControlModifier);
      QVERIFY2(Read("C:\\Data\\undo") == c.file, c.name);
      QVERIFY2(Told().startsWith("Undo: \"Other\""), qPrintable(Told()));
      Press(list, Qt::Key_Y, Qt::ControlModifier);
      QVERIFY2(Read("C:\\Data\\undo") == c.edited, c.name);
      window->close();
    }
    QVERIFY(fatal_.empty());
  }

  // An opening that shows nothing says why, and a followed path that did not
  // open stays off the recent list.
  void failedOpeningsSayWhy() {
    Write("C:\\FileLoc",
          "Temporary path = C:\\Temp\r\nGone = C:\\Data\\gone\r\nBinary = C:\\Data\\binary\r\n"
          "Empty = C:\\Data\\empty\r\nOther = C:\\Data\\other\r\nFolder = C:\\Data\\sub\r\n");
    std::filesystem::create_directories(Host("C:\\Data\\sub"));
    Write("C:\\Data\\binary", std::string("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\0\r\n\0\0\x3e\0",
                                          17));
    Write("C:\\Data\\empty", "");
    Trigger("mOpenFileLoc");
    QListView* list = Browsers().back()->sortedList();
    const struct {
      const char* item;
      const char* why;
    } cases[] = {
        {"Gone = C:\\Data\\gone", "does not exist."},
        {"Folder = C:\\Data\\sub", "is a folder, not a file."},
        {"Binary = C:\\Data\\binary", "holds binary data"},
        {"Empty = C:\\Data\\empty", "is empty."},
    };
    for (const auto& c : cases) {
      Select(list, c.item);
      QString text = ClosingMessageBox([&] { Press(list, Qt::Key_Return); });
      QVERIFY2(text.startsWith("Nothing was opened: ") && text.contains(c.why), qPrintable(text));
      QCOMPARE(Browsers().size(), size_t(1));
    }
    QVERIFY(ClosingMessageBox([] {
              MainBox::pNewWindow("", "C:\\Data\\gone");
            }).contains(QString::fromStdString(Host("C:\\Data\\gone"))));
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank1"), Bytes(""));
    Select(list, "Other = C:\\Data\\other");
    Press(list, Qt::Key_Return);
    QCOMPARE(Data::Query("C:\\Temp\\VESK Recent", "DataBank1"), Bytes("C:\\Data\\other"));
    QVERIFY(fatal_.empty());
  }

  // Of a key that stands twice, the first line counts: the later one is
  // marked, and an edit of it is refused instead of changing the first.
  void editsOfAShadowedLineAreRefused() {
    Write("C:\\Data\\twice", "Mode = first\r\nOther = 1\r\nMODE = second\r\n");
    BrowserWindow* window = Opened("C:\\Data\\twice");
    QListView* list = window->sortedList();
    Select(list, "MODE = second");
    replies_ = {"third"};
    QString text = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
    QVERIFY2(text.contains("is shadowed") && text.contains("Nothing was changed"), qPrintable(text));
    text = ClosingMessageBox([&] { Press(list, Qt::Key_Delete); });
    QVERIFY2(text.contains("is shadowed"), qPrintable(text));
    QCOMPARE(Read("C:\\Data\\twice"), Bytes("Mode = first\r\nOther = 1\r\nMODE = second\r\n"));
    // The line that counts may be edited; the question says both lines go.
    Select(list, "Mode = first");
    confirm_ = false;
    QVERIFY(ClosingMessageBox([&] {
              Press(list, Qt::Key_Delete);
            }).contains("stands on 2 lines: all of them go"));
    replies_ = {"one"};
    Press(list, Qt::Key_F2);
    QCOMPARE(Data::Query("C:\\Data\\twice", "Mode"), Bytes("one"));
    QVERIFY(fatal_.empty());
  }

  // In the long-value editor Return accepts and Shift+Return breaks the
  // line; a value with a break is refused, and the editor stays open with
  // what was typed.
  void theLongValueEditorKeepsWhatWasTyped() {
    std::string value(100, 'v');
    Write("C:\\Data\\long", "Long = " + value + "\r\n");
    BrowserWindow* window = Opened("C:\\Data\\long");
    QListView* list = window->sortedList();
    Select(list, "Long = " + value);
    closer_->stop();  // this dialog is driven by keys
    std::vector<QString> told;
    QString kept;
    int step = 0;
    QTimer drive;
    drive.setInterval(5);
    connect(&drive, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        told.push_back(box->text());
        box->accept();
        return;
      }
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      auto* edit = dialog != nullptr ? dialog->findChild<QPlainTextEdit*>() : nullptr;
      if (edit == nullptr || !edit->isVisible()) return;
      // Return is posted: the refusal's box runs an event loop of its own.
      auto press_return = [edit] {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
      };
      if (step == 0) {
        edit->setPlainText("first");
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        edit->insertPlainText("second");
        step = 1;
        press_return();
      } else if (step == 1 && !told.empty()) {
        kept = edit->toPlainText();
        edit->setPlainText("first second");
        step = 2;
        press_return();
      }
    });
    drive.start();
    Press(list, Qt::Key_F2);
    drive.stop();
    closer_->start();
    QCOMPARE(kept, QString("first\nsecond"));
    QCOMPARE(told.size(), size_t(1));
    QVERIFY2(told.front().contains("A value is one line"), qPrintable(told.front()));
    QCOMPARE(Data::Query("C:\\Data\\long", "Long"), Bytes("first second"));
    QVERIFY(fatal_.empty());
  }

  // One LF-only line end among CR LF lines is named by its line, as the
  // health check names it; its row stays one line, the line feed shown.
  void lineFeedsAreNamedByTheirLines() {
    const struct {
      const char* file;
      const char* note;
    } cases[] = {
        {"A = 1\r\nLF = one\ntwo\r\nB = 2\r\n",
         "line 2 ends in LF only, not CR LF: the store reads it and the next line as one (nuvik check)"},
        {"a=1\nb=2\nc=3\r\nd=4\ne=5\nf=6\ng=7\nh=8\n",
         "lines 1, 2, 4, 5, 6 and 2 more end in LF only, not CR LF: the store reads each with the line after "
         "it as one (nuvik check)"},
        {"a=1\r\nb=2\nc=3\nd=4\r\n",
         "lines 2 and 3 end in LF only, not CR LF: the store reads each with the line after it as one "
         "(nuvik check)"},
    };
    for (const auto& c : cases) {
      Write("C:\\Data\\lf", c.file);
      BrowserWindow* window = Opened("C:\\Data\\lf");
      QCOMPARE(window->NoteText(), QString(c.note));
      window->close();
    }
    Write("C:\\Data\\lf", cases[0].file);
    BrowserWindow* window = Opened("C:\\Data\\lf");
    QListView* list = window->sortedList();
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      rows << list->model()->index(row, 0).data().toString();
    QCOMPARE(rows, (QStringList{"A = 1", "B = 2", QString("LF = one") + QChar(0x240A) + "two"}));
    QVERIFY(list->model()->index(2, 0).data(Qt::ToolTipRole).toString().contains("line feed"));
    QVERIFY(fatal_.empty());
  }

  // A start-up that fails because a folder is missing says which folder it
  // is and how to mend it.
  void aFailedStartUpSaysWhatIsMissingAndHowToMendIt() {
    window_->close();
    window_.reset();
    Write("C:\\FileLoc", "Temporary path = C:\\Missing\r\n");
    {
      MainWindow failing;
      QVERIFY(!failing.TryStartUp());
    }
    QCOMPARE(messages_.size(), size_t(1));
    const QString& text = messages_.front();
    QVERIFY2(text.startsWith("Vesk could not start: ") && text.contains("The folder C:\\Missing (") &&
                 text.contains(QString::fromStdString("mkdir -p '" + Host("C:\\Missing") + "'")) &&
                 text.contains("nuvik set 'C:\\FileLoc' 'Temporary path'"),
             qPrintable(text));
    Write("C:\\FileLoc", "Temporary path = C:\\Temp\r\n");
    Start();
  }

  // The selection stays on its entry when the window lists the file again:
  // after F5, an edit, a refusal; a removed entry leaves it on the next row.
  void theSelectionOutlivesARelisting() {
    Write("C:\\Data\\sel", "A = 1\r\nB = 2\r\nC = 3\r\n");
    BrowserWindow* window = Opened("C:\\Data\\sel");
    QListView* list = window->sortedList();
    Select(list, "B = 2");
    Press(list, Qt::Key_F5);
    QCOMPARE(window->SelectedText(), Bytes("B = 2"));
    replies_ = {"22"};
    Press(list, Qt::Key_F2);
    QCOMPARE(window->SelectedText(), Bytes("B = 22"));
    Write("C:\\Data\\sel", "A = 1\r\nB = 9\r\nC = 3\r\n");  // another program
    replies_ = {"23"};
    QVERIFY(ClosingMessageBox([&] { Press(list, Qt::Key_F2); }).contains("refused"));
    QCOMPARE(window->SelectedText(), Bytes("B = 9"));
    Press(list, Qt::Key_Delete);
    QCOMPARE(window->SelectedText(), Bytes("C = 3"));
    QVERIFY(fatal_.empty());
  }

  // The store compares values letter case aside: a case-only edit writes
  // nothing, and says so.
  void aCaseOnlyEditSaysTheValueCountsAsRecorded() {
    BrowserWindow* other = Opened("C:\\Data\\other");
    QListView* list = other->sortedList();
    Select(list, "Colour = red");
    replies_ = {"RED"};
    QString text = ClosingMessageBox([&] { Press(list, Qt::Key_F2); });
    QVERIFY2(text.contains("counts \"RED\" as the value \"Colour\" already holds") &&
                 text.contains("Nothing was changed"),
             qPrintable(text));
    QCOMPARE(Read("C:\\Data\\other"), Bytes("Colour = red\r\n"));
    Press(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Told(), QString("Nothing to undo in C:\\Data\\other"));
  }

  void longValuesAndNotesShowWhole() {
    std::string value(10000, 'v');
    Write("C:\\Data\\long", "Long = " + value + "\r\n");
    BrowserWindow* window = Opened("C:\\Data\\long");
    QListView* list = window->sortedList();
    Select(list, "Long = " + value);
    closer_->stop();  // this dialog is looked at before it is closed
    QSize shown;
    bool wrapped = false;
    QTimer look;
    look.setInterval(5);
    connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown = dialog->size();
      auto* box = dialog->findChild<QPlainTextEdit*>();
      wrapped = dialog->testOption(QInputDialog::UsePlainTextEditForTextInput) && box != nullptr &&
                box->lineWrapMode() != QPlainTextEdit::NoWrap;
      dialog->reject();
      look.stop();
    });
    look.start();
    Press(list, Qt::Key_F2);
    closer_->start();
    QVERIFY(wrapped);
    QVERIFY2(shown.width() >= 500 && shown.height() >= 250,
             qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));

    // The line-end warning is read whole at the window's default width.
    Write("C:\\Data\\lf", "A = 1\nB = 2\r\nC = 3\r\n");
    BrowserWindow* lf = Opened("C:\\Data\\lf");
    QApplication::processEvents();
    auto* note = lf->findChild<QLabel*>("ListingNote");
    QVERIFY(note->text().contains("LF only"));
    QVERIFY2(note->height() >= note->heightForWidth(note->width()),
             qPrintable(QString("%1 < %2").arg(note->height()).arg(note->heightForWidth(note->width()))));
  }
};

QTEST_MAIN(ActingTest)
#include "acting_test.moc"
