// The explorer with long lists: listing into compact storage and sorting
// once, refreshes that keep the rows shown, finding on a thread of its own,
// shadowed entries, F3, the listing's note and its progress in the main
// window.
#include <QMdiArea>
#include <algorithm>

#include "explorer/Entries.h"
#include "explorer/ListModels.h"
#include "explorer/Text.h"
#include "tests/explorer/ExplorerFixture.h"

class MillionTest : public ExplorerFixture {
  Q_OBJECT

  // The items of `databank` as the store lists them, in file order.
  static std::vector<std::string> StoreItems(const std::string& databank) {
    std::vector<std::string> items;
    Data::ListDataStorage(databank, [&](const std::string& item) { items.push_back(item); });
    return items;
  }

  // The rows that the find rule passes, decided the slow way: key or value
  // as the list shows it, QString's case-insensitive search.
  static std::vector<std::string> Passing(const std::vector<std::string>& items, const QString& text) {
    std::vector<std::string> passing;
    for (const std::string& item : items) {
      Data::Entry entry = explorer::SplitItem(item);
      if (explorer::ToQt(entry.key).contains(text, Qt::CaseInsensitive) ||
          explorer::ToQt(entry.value).contains(text, Qt::CaseInsensitive))
        passing.push_back(item);
    }
    return passing;
  }

  static auto* Model(BrowserWindow* window) {
    return static_cast<ItemListModel*>(window->sortedList()->model());
  }

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  // The list sorted once at the end shows what the item-by-item insertion
  // showed: case aside, equal texts in file order, raw bytes between texts
  // equal but for case, long common beginnings, bytes above ASCII.
  void listingSortsAsTheCaseInsensitiveOrder() {
    std::string content;
    const char* lines[] = {
        "zeta = 1",
        "Alpha = 2",
        "alpha = 2",
        "ALPHA = 2",
        "alpha = 2",
        "KeyPrefixLong9 = a",
        "keyprefixlong10 = b",
        "KEYPREFIXLONG1 = c",
        "\xC3\xA9t\xC3\xA9 = summer",
        "\xE9t\xE9 = latin",
        "_under = 3",
        "[x] = 4",
        "Key = ",
        "Key = value = more",
        "a = 1",
        "A = 1",
        "ab = 1",
        "a b = 1",
        "aB = 0",
        "Z = 26",
    };
    for (const char* line : lines) content += std::string(line) + "\r\n";
    BigDatabank("C:\\Data\\big", 500);
    Write("C:\\Data\\mixed", content + Read("C:\\Data\\big"));
    BrowserWindow* window = Opened("C:\\Data\\mixed");
    std::vector<std::string> expected = StoreItems("C:\\Data\\mixed");
    QCOMPARE(expected.size(), size_t(520));
    std::stable_sort(expected.begin(), expected.end(), platform::CaseInsensitiveOrder());
    std::vector<std::string> shown;
    for (long row = 0; row < window->SortedCount(); ++row) shown.push_back(window->SortedItem(row));
    QCOMPARE(shown, expected);
    QCOMPARE(window->CountText(), QString("520 entries"));
    QCOMPARE(window->sortedList()->model()->rowCount(), 520);
    QCOMPARE(Items(window->sortedList()).front(), explorer::ToQt(expected.front()).toStdString());
    // The store let go of what its listing kept; it still answers by line.
    QCOMPARE(Data::QueryByLineNumber("C:\\Data\\mixed", 2), (Data::Entry{"Alpha", "2"}));
    QCOMPARE(Data::QueryByLineNumber("C:\\Data\\mixed", 520), (Data::Entry{"Key500", "value 500"}));
    QCOMPARE(Data::CountLines("C:\\Data\\mixed"), 520L);
  }

  // F5 lists anew while the old rows stay shown; the new rows come at once,
  // with the selection and the scroll position as they were.
  void refreshKeepsTheOldRowsShownUntilTheNewAreReady() {
    BigDatabank("C:\\Data\\big", 3000);
    BrowserWindow* big = Opened("C:\\Data\\big");
    QListView* list = big->sortedList();
    Select(list, "Key2000 = value 2000");
    list->scrollTo(list->model()->index(1500, 0), QAbstractItemView::PositionAtTop);
    std::string top = Items(list)[1500];
    Write("C:\\Data\\big", Read("C:\\Data\\big") + "A new = 1\r\n");
    window_->SetEventInterval(0);  // events between the lines of the listing
    int fewest = 1 << 30, looks = 0;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      if (!big->window().listing) return;
      ++looks;
      fewest = std::min(fewest, list->model()->rowCount());
    });
    watch.start();
    Press(list, Qt::Key_F5);
    watch.stop();
    QVERIFY(looks > 10);
    QCOMPARE(fewest, 3000);
    QCOMPARE(list->model()->rowCount(), 3001);
    QCOMPARE(big->SelectedText(), Bytes("Key2000 = value 2000"));
    QCOMPARE(list->indexAt(QPoint(1, 1)).data().toString().toStdString(), top);
    QCOMPARE(big->CountText(), QString("3,001 entries"));
  }

  // The find rule, in the byte search for ASCII texts and in the QString
  // search for the rest, on the thread of its own and on the window's:
  // the same rows as the slow rule, case folded as Unicode folds it.
  void findPassesWhatTheUnicodeRulePasses() {
    std::string content =
        "Stra\xC3\x9F"
        "e = 1\r\n"                    // ß
        "Kelvin = 5 \xE2\x84\xAA\r\n"  // KELVIN SIGN, which folds to k
        "\xC5\xBFtop = long s\r\n"     // LONG S, which folds to s
        "caf\xC3\xA9 = 1\r\nCAF\xC3\x89 = 2\r\n"
        "\xE9t\xE9 = latin\r\n"  // not UTF-8: shown as Windows-1252
        "plain = ascii only\r\n"
        "key = va = lue\r\n"
        "Number = 12\r\nOther = 21\r\n";
    Write("C:\\Data\\texts", content);
    BrowserWindow* window = Opened("C:\\Data\\texts");
    std::vector<std::string> items = StoreItems("C:\\Data\\texts");
    std::stable_sort(items.begin(), items.end(), platform::CaseInsensitiveOrder());
    const QString needles[] = {"s",
                               "S",
                               "k",
                               "K",
                               "STOP",
                               "caf",
                               QString::fromUtf8("\xC3\xA9"),
                               "\xC3\x89",
                               "ß",
                               "SS",
                               "t",
                               "a = l",
                               "= ",
                               "12",
                               "1",
                               QString::fromUtf8("\xE2\x84\xAA"),
                               QString::fromUtf8("\xC5\xBF"),
                               "zz"};
    for (long background_from : {1L, 1000000L}) {
      window->SetBackgroundFilterFrom(background_from);
      for (const QString& needle : needles) {
        window->findField()->setText(needle);
        QTRY_VERIFY(!Model(window)->Filtering());
        QCOMPARE(Items(window->sortedList()).size(), Passing(items, needle).size());
        std::vector<std::string> shown;
        for (int row = 0; row < Model(window)->rowCount(); ++row)
          shown.emplace_back(Model(window)->Shown(row));
        QVERIFY2(shown == Passing(items, needle), qPrintable(needle));
      }
    }
    window->findField()->clear();
    QCOMPARE(window->sortedList()->model()->rowCount(), int(items.size()));
  }

  // Typing on while a long list is filtered: the answer for the newest text
  // shows, never a stale one after it, and the selection comes back.
  void aNewerKeystrokeMakesTheRunningFindStale() {
    BigDatabank("C:\\Data\\big", 20000);
    BrowserWindow* big = Opened("C:\\Data\\big");
    big->SetBackgroundFilterFrom(1);
    Select(big->sortedList(), "Key1234 = value 1234");
    std::vector<std::string> items = StoreItems("C:\\Data\\big");
    std::stable_sort(items.begin(), items.end(), platform::CaseInsensitiveOrder());
    QSignalSpy answers(Model(big), &ItemListModel::filtered);
    for (const char* text : {"1", "12", "123", "1234"}) big->findField()->setText(text);
    QVERIFY(Model(big)->Filtering());
    QTRY_VERIFY(!Model(big)->Filtering());
    QTest::qWait(50);  // a stale answer would come by now
    QCOMPARE(answers.size(), 1);
    QCOMPARE(Items(big->sortedList()), Passing(items, "1234"));
    QCOMPARE(big->CountText(), QString("%1 of 20,000 entries").arg(Passing(items, "1234").size()));
    QCOMPARE(big->SelectedText(), Bytes("Key1234 = value 1234"));
    // Typing on narrows the rows of the last answer; taking a character
    // back looks at every item again.
    for (const char* text : {"12345", "1234 ", "VALUE 1234", "1234"}) {
      big->findField()->setText(text);
      QTRY_VERIFY(!Model(big)->Filtering());
      QVERIFY2(Items(big->sortedList()) == Passing(items, text), text);
    }
    // A refresh while a filter stands lists the file filtered the same way.
    Write("C:\\Data\\big", Read("C:\\Data\\big") + "Extra1234 = 1\r\n");
    Press(big->sortedList(), Qt::Key_F5);
    QTRY_VERIFY(!Model(big)->Filtering());
    QCOMPARE(big->sortedList()->model()->rowCount(), int(Passing(items, "1234").size()) + 1);
  }

  // A key on several lines: the store reads the first; the later ones are
  // marked in the list, which still shows them as "key = value".
  void laterLinesOfAKeyAreShadowed() {
    Write("C:\\Data\\twice",
          "Alpha = 1\r\n  alpha=2\r\nbeta = 3\r\nALPHA = 0\r\nBeta = 4\r\ngamma = 5\r\n beta  = 6\r\n");
    QCOMPARE(Data::Query("C:\\Data\\twice", "alpha"), Bytes("1"));
    QCOMPARE(Data::Query("C:\\Data\\twice", "BETA"), Bytes("3"));
    BrowserWindow* window = Opened("C:\\Data\\twice");
    const std::pair<const char*, bool> rows[] = {
        {"ALPHA = 0", true}, {"Alpha = 1", false}, {"alpha = 2", true},  {"beta = 3", false},
        {"Beta = 4", true},  {"beta = 6", true},   {"gamma = 5", false},
    };
    QAbstractItemModel* model = window->sortedList()->model();
    for (int pass = 0; pass < 2; ++pass) {  // the first listing, then a refresh
      QCOMPARE(window->SortedCount(), long(std::size(rows)));
      for (int row = 0; row < int(std::size(rows)); ++row) {
        const auto& [text, shadowed] = rows[row];
        QModelIndex index = model->index(row, 0);
        QCOMPARE(window->SortedItem(row), Bytes(text));
        QCOMPARE(index.data().toString(), QString(text));
        QVERIFY2(window->SortedItemShadowed(row) == shadowed, text);
        QString note = shadowed ? "Shadowed: an earlier line of this key counts" : "";
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), note);
        QCOMPARE(index.data(Qt::AccessibleDescriptionRole).toString(), note);
        QCOMPARE(index.data(Qt::ForegroundRole).isValid(), shadowed);
      }
      Press(window->sortedList(), Qt::Key_F5);
    }
    // The tip over a shadowed row says so; over another row there is none.
    QListView* list = window->sortedList();
    auto tip_at = [&](int row) {
      QToolTip::hideText();
      QRect cell = list->visualRect(model->index(row, 0));
      QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
      QApplication::sendEvent(list->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tip_at(1), QString());
    QString tip = tip_at(2);
    QVERIFY2(tip.contains("Shadowed: an earlier line of this key counts"), qPrintable(tip));
    // Filtered, the marks follow their rows.
    window->findField()->setText("beta");
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QString());
    QVERIFY(!model->index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
  }

  // A list that holds every entry of its file has no "listing stopped"
  // note, whatever blank lines end the file; a real early stop keeps it.
  void aCompleteListHasNoStopNote() {
    const std::pair<std::string, const char*> cases[] = {
        {"a = 1\r\nb = 2\r\n", ""},
        {"a = 1\r\nb = 2", ""},
        {"a = 1\r\nb = 2\r\n\r\n", ""},
        {"a = 1\r\nb = 2\r\n\r\n\r\n", ""},
        {"a = 1\r\nb = 2\r\n   \r\n", ""},
        {"a = 1\r\nb = 2\r\n\r\n  ", ""},
        {"a = 1\r\n\r\nb = 2\r\n", "listing stopped: line 2 has no \"=\""},
        {"a = 1\r\n  \r\n\r\nb = 2\r\n\r\n", "listing stopped: line 2 has no \"=\""},
        {"a = 1\r\nno equals\r\n", "listing stopped: line 2 has no \"=\""},
    };
    for (const auto& [content, note] : cases) {
      Write("C:\\Data\\ends", content);
      BrowserWindow* window = Opened("C:\\Data\\ends");
      QVERIFY2(window->NoteText() == note,
               qPrintable(QString::fromStdString(content) + " | " + window->NoteText()));
      Press(window->sortedList(), Qt::Key_F5);
      QVERIFY2(window->NoteText() == note, qPrintable(window->NoteText()));
      window->close();
    }
  }

  // The first listing runs in a minimized window: the main window's status
  // bar names the databank and counts its lines; the window's own bar too.
  void theMainWindowShowsTheFirstListingsProgress() {
    BigDatabank("C:\\Data\\big", 3000);
    window_->SetEventInterval(0);  // events between the lines of the listing
    auto* label = window_->findChild<QLabel*>("ListingProgress");
    auto* bar = window_->findChild<QProgressBar*>("ListingProgressBar");
    QVERIFY(label != nullptr && bar != nullptr);
    QVERIFY(!label->isVisible() && !bar->isVisible());
    QStringList seen;
    int most = 0, own_most = 0;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      if (label->isVisible()) seen << label->text();
      if (bar->isVisible()) most = std::max(most, bar->value());
      const auto& listing = MainBox::State().window_slots[1];
      if (listing && listing->view)
        own_most = std::max(own_most,
                            static_cast<BrowserWindow*>(listing->view)->findChild<QProgressBar*>()->value());
    });
    watch.start();
    BrowserWindow* big = Opened("C:\\Data\\big");
    watch.stop();
    QVERIFY(seen.size() > 2);
    for (const QString& text : seen)
      QVERIFY2(text.startsWith("Listing C:\\Data\\big: ") && text.endsWith(" of 3000 lines"),
               qPrintable(text));
    QVERIFY2(seen.back() != seen.front(), qPrintable(seen.back()));
    QVERIFY(most > 1000 && most <= 3001);
    QVERIFY(own_most > 1000);
    QVERIFY(!label->isVisible() && !bar->isVisible());
    QCOMPARE(big->CountText(), QString("3,000 entries"));
  }

  // F3 and Shift+F3 select the next and the previous row that holds the
  // find text, round the end; with the find bar closed, the text typed last.
  void f3GoesToTheNextAndPreviousMatch() {
    Write("C:\\Data\\f3", "a = x1\r\nb = 2\r\nc1 = y\r\nd = 3\r\ne = 10\r\nf = 4\r\n");
    BrowserWindow* window = Opened("C:\\Data\\f3");
    QListView* list = window->sortedList();
    Press(list, Qt::Key_F, Qt::ControlModifier);
    window->findField()->setText("1");
    QCOMPARE(list->model()->rowCount(), 3);
    QTest::keyClick(window->findField(), Qt::Key_Escape);
    QVERIFY(!window->findField()->isVisible());
    QCOMPARE(list->model()->rowCount(), 6);
    const std::pair<Qt::KeyboardModifiers, const char*> steps[] = {
        {Qt::NoModifier, "a = x1"}, {Qt::NoModifier, "c1 = y"},    {Qt::NoModifier, "e = 10"},
        {Qt::NoModifier, "a = x1"}, {Qt::ShiftModifier, "e = 10"}, {Qt::ShiftModifier, "c1 = y"},
    };
    for (const auto& [modifiers, expected] : steps) {
      Press(list, Qt::Key_F3, modifiers);
      QCOMPARE(window->SelectedText(), Bytes(expected));
    }
    // A text in the find field counts over the one typed before; the rows
    // shown all hold it.
    Press(list, Qt::Key_F, Qt::ControlModifier);
    window->findField()->setText("3");
    QCOMPARE(list->model()->rowCount(), 1);
    Press(window->findField(), Qt::Key_F3);
    QCOMPARE(window->SelectedText(), Bytes("d = 3"));
  }
};

QTEST_MAIN(MillionTest)
#include "million_test.moc"
