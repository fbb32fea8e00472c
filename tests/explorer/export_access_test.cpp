// Several selected entries, copying and exporting them, the keyboard and the
// accessibility interface, and the colour scheme: the real windows, driven
// under the offscreen platform.
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QFileDialog>
#include <QMenuBar>
#include <QProcess>
#include <QStyle>
#include <QThread>

#include "explorer/ColorScheme.h"
#include "explorer/Entries.h"
#include "explorer/Export.h"
#include "platform/Error.h"
#include "tests/RunProgram.h"
#include "tests/explorer/ExplorerFixture.h"

namespace {

// A databank whose entries need quoting or escaping in one format or another:
// a comma in a key and in a value, quotes, a byte that is no UTF-8 (Latin-1
// é), UTF-8 é, and a lone LF, which the store keeps inside a value.
constexpr char kMixed[] =
    "Plain = one\r\nComma = a,b\r\nKey, with comma = 1\r\nQuote = say \"hi\"\r\nLatin = caf\xe9\r\n"
    "Utf = caf\xc3\xa9\r\nLinefeed = x\ny\r\nzed = last\r\n";

}  // namespace

// The desktop portal's settings as a test answers them, on a bus of the
// test's own.
class FakePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // Value that `Read` hands back as the setting; the test sets it before the object moves to its
  // thread, and it is never changed afterwards.
  QVariant color_scheme;

 public slots:
  // Answers only the appearance namespace's colour-scheme key. For any other pair it queues a
  // D-Bus error reply through `QDBusContext`, and the value returned is then not what the caller
  // receives. Wrapping the value in `QDBusVariant` makes the reply a D-Bus variant. A
  // `QDBusVariant` stored in `color_scheme` therefore arrives as a variant inside a variant.
  QDBusVariant Read(const QString& name_space, const QString& key) {
    if (name_space != "org.freedesktop.appearance" || key != "color-scheme")
      sendErrorReply("org.freedesktop.portal.Error.NotFound", "no such setting");
    return QDBusVariant(color_scheme);
  }
};

// Each slot runs between `init` and `cleanup`, so every test starts from a fresh fixture sandbox
// with an empty C:\Out.
class ExportAccessTest : public ExplorerFixture {
  Q_OBJECT

  BrowserWindow* Mixed() {
    // The databank is written into the sandbox under its drive-form name and opened in a new
    // browser window, which the method returns.
    Write("C:\\Data\\mixed", kMixed);
    return Opened("C:\\Data\\mixed");
  }

  // Scans the rows in order and compares each with the row's text as shown by `Items`. A text that
  // matches no row gives an invalid index, whose `row()` is -1.
  static QModelIndex Row(QListView* list, const std::string& text) {
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (Items(list)[row] == text) return list->model()->index(row, 0);
    return {};
  }

  // Reads the text the copy actions put on the system clipboard, so tests compare with what a
  // paste would give.
  static QString Clipboard() { return QApplication::clipboard()->text(); }

  // Each item of the list once more, through the store, from the databank
  // at `path`.
  static std::vector<std::string> Listed(const std::string& path) {
    // Reads the file independently of any window, so an export can be checked against the store
    // itself.
    std::vector<std::string> items;
    Data::ListDataStorage(path, [&](const std::string& item) { items.push_back(item); });
    // Case-insensitive order matches the sorted list. For example, "zed = last" sorts after "Utf =
    // café" even though 'z' is lowercase.
    std::sort(items.begin(), items.end(), platform::CaseInsensitiveOrder());
    return items;
  }

 private slots:
  void init() {
    SetUp();
    // Exports do not make missing folders (see the C:\NoSuch case below), so the target folder
    // must already exist.
    std::filesystem::create_directories(Host("C:\\Out"));  // where the exports go
  }
  void cleanup() { TearDown(); }

  void severalSelectedAreCopiedOneALine() {
    QListView* list = Mixed()->sortedList();
    // The sorted order is Comma, Key, Latin, Linefeed, Plain, Quote, Utf, zed. Shift+Down selects
    // Comma and Key; the Ctrl-click then adds the non-adjacent Quote without dropping the other
    // two.
    Select(list, "Comma = a,b");
    Press(list, Qt::Key_Down, Qt::ShiftModifier);  // extends to "Key, with comma = 1"
    QRect quote = list->visualRect(Row(list, "Quote = say \"hi\""));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, quote.center());
    const std::pair<const char*, QString> cases[] = {
        {"CopyEntry", "Comma = a,b\nKey, with comma = 1\nQuote = say \"hi\""},
        {"CopyValue", "a,b\n1\nsay \"hi\""},
        {"CopyKey", "Comma\nKey, with comma\nQuote"},
    };
    // The clipboard is cleared before each action, so text left by the previous action cannot make
    // a comparison pass.
    for (const auto& [action, expected] : cases) {
      QApplication::clipboard()->clear();
      Browsers().back()->action(action)->trigger();
      QCOMPARE(Clipboard(), expected);
    }
    // One selected again (a plain click): the single entry, as ever.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, quote.center());
    Browsers().back()->action("CopyValue")->trigger();
    QCOMPARE(Clipboard(), QString("say \"hi\""));
  }

  void theDatabankExportReadsBackAsTheListing() {
    BrowserWindow* mixed = Mixed();
    std::vector<std::string> items;  // as the file holds them: Items() gives them as shown
    // `SortedItem` gives the raw stored bytes of each row, unlike `Items`, so the Latin-1 byte and
    // the LF compare exactly.
    for (long row = 0; row < mixed->SortedCount(); ++row) items.push_back(mixed->SortedItem(row));
    // kMixed holds eight entries; a different count would mean the store split or merged lines.
    QCOMPARE(items.size(), size_t(8));
    mixed->ExportTo(Host("C:\\Out\\copy"), explorer::ExportFormat::kDatabank, false);
    std::string written = Read("C:\\Out\\copy");
    // The last record must end with CRLF like every other record.
    QCOMPARE(written.substr(written.size() - 2), Bytes("\r\n"));
    QCOMPARE(Listed("C:\\Out\\copy"), items);
    // Each key, read back from the copy through the store, yields the same value. This covers the
    // comma key and the embedded LF.
    for (const std::string& item : items) {
      Data::Entry entry = explorer::SplitItem(item);
      QCOMPARE(Data::Query("C:\\Out\\copy", entry.key), entry.value);
    }
    QCOMPARE(Data::Query("C:\\Out\\copy", "Latin"), Bytes("caf\xe9"));
    QCOMPARE(Data::Query("C:\\Out\\copy", "Linefeed"), Bytes("x\ny"));
  }

  void theJsonExportIsWhatNuvikListPrints() {
    BrowserWindow* mixed = Mixed();
    mixed->ExportTo(Host("C:\\Out\\mixed.json"), explorer::ExportFormat::kJson, false);
    // The command-line tool lists the same databank by its drive-form path; its stdout must equal
    // the exported file byte for byte.
    ProgramResult nuvik = RunProgram(NUVIK_BINARY, {"list", "--json", "C:\\Data\\mixed"});
    QCOMPARE(nuvik.status, 0);
    QCOMPARE(Read("C:\\Out\\mixed.json"), nuvik.out);
    // What the common encoder must have done, so that agreeing says something.
    QVERIFY(nuvik.out.find("{\"key\": \"Latin\", \"value\": \"caf\\udce9\"}") != std::string::npos);
    QVERIFY(nuvik.out.find("{\"key\": \"Linefeed\", \"value\": \"x\\u000ay\"}") != std::string::npos);
    QVERIFY(nuvik.out.find("{\"key\": \"Quote\", \"value\": \"say \\\"hi\\\"\"}") != std::string::npos);
  }

  // Expected CSV: a header row, then rows in sorted order. Fields containing a comma, a quote or
  // an LF are quoted, and inner quotes are doubled. The stray byte and UTF-8 é pass through
  // unquoted and unchanged.
  void theCsvExportQuotesWhatNeedsIt() {
    Mixed()->ExportTo(Host("C:\\Out\\mixed.csv"), explorer::ExportFormat::kCsv, false);
    QCOMPARE(Read("C:\\Out\\mixed.csv"), Bytes("key,value\r\n"
                                               "Comma,\"a,b\"\r\n"
                                               "\"Key, with comma\",1\r\n"
                                               "Latin,caf\xe9\r\n"
                                               "Linefeed,\"x\ny\"\r\n"
                                               "Plain,one\r\n"
                                               "Quote,\"say \"\"hi\"\"\"\r\n"
                                               "Utf,caf\xc3\xa9\r\n"
                                               "zed,last\r\n"));
  }

  void aFilteredExportHoldsTheRowsShownOrAll() {
    BrowserWindow* mixed = Mixed();
    mixed->action("FindEntries")->trigger();
    // The filter ignores case: "CAF" matches the values of Latin and Utf, leaving two of the eight
    // rows shown.
    mixed->findField()->setText("CAF");
    const std::pair<explorer::ExportFormat, std::string> formats[] = {
        {explorer::ExportFormat::kDatabank, "Latin = caf\xe9\r\nUtf = caf\xc3\xa9\r\n"},
        {explorer::ExportFormat::kCsv, "key,value\r\nLatin,caf\xe9\r\nUtf,caf\xc3\xa9\r\n"},
        {explorer::ExportFormat::kJson,
         "[\n  {\"key\": \"Latin\", \"value\": \"caf\\udce9\"},\n  {\"key\": \"Utf\", \"value\": "
         "\"caf\xc3\xa9\"}\n]\n"},
    };
    for (const auto& [format, expected] : formats) {
      // `true` exports only the rows shown. The same path is overwritten for each format, so each
      // comparison sees only that format's output.
      mixed->ExportTo(Host("C:\\Out\\shown"), format, true);
      QCOMPARE(Read("C:\\Out\\shown"), expected);
    }
    // `false` ignores the filter and writes all eight entries.
    mixed->ExportTo(Host("C:\\Out\\all"), explorer::ExportFormat::kDatabank, false);
    QCOMPARE(Listed("C:\\Out\\all").size(), size_t(8));
  }

  void theWindowMenuExportsThroughTheDialogs() {
    BrowserWindow* mixed = Mixed();
    mixed->action("FindEntries")->trigger();
    mixed->findField()->setText("caf");
    // The file dialog is answered as it comes; the fixture answers the
    // question of which rows (Yes: the entries shown).
    QString picked;
    // Polls every 10 ms, because the file dialog is modal and blocks in its own event loop once
    // the export action starts.
    QTimer picker;
    picker.setInterval(10);
    int tries = 0;
    // `picked` is captured by reference, so setting it before each `Trigger` chooses the name the
    // next dialog receives.
    connect(&picker, &QTimer::timeout, [&picked, &tries] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        // The dialog types no name into its name field while that has the focus.
        if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
        dialog->selectFile(picked);
        static_cast<QDialog*>(dialog)->accept();                     // QFileDialog's own is protected
        // If the dialog refuses to close after 100 attempts (about a second), rejecting it lets
        // the test end on a failed comparison instead of hanging.
        if (dialog->isVisible() && ++tries > 100) dialog->reject();  // fails below rather than hangs
      }
    });
    picker.start();
    picked = QString::fromStdString(Host("C:\\Out\\picked.csv"));
    Trigger("mExport");
    // The fixture records each question's text and answers it with `confirm_`, which starts as
    // Yes.
    QVERIFY(!messages_.empty());
    QCOMPARE(messages_.back(),
             QString("The find field shows 2 of 8 entries. Export only the entries shown?"));
    QCOMPARE(Read("C:\\Out\\picked.csv"), Bytes("key,value\r\nLatin,caf\xe9\r\nUtf,caf\xc3\xa9\r\n"));
    // With No, the second export writes every entry even though the filter still shows two.
    confirm_ = false;  // all entries
    picked = QString::fromStdString(Host("C:\\Out\\picked.json"));
    Trigger("mExport");
    std::vector<std::string> all;
    for (long row = 0; row < mixed->SortedCount(); ++row) all.push_back(mixed->SortedItem(row));
    // The file must equal the shared encoder's JSON output for all sorted items.
    QCOMPARE(Read("C:\\Out\\picked.json"), explorer::ExportText(all, explorer::ExportFormat::kJson));
    // `fatal_` collects fatal errors the fixture intercepted; any entry would mean the export path
    // hit one.
    QVERIFY(fatal_.empty());
  }

  void anExportWritesTheFileNamedAndFollowsNoLink() {
    BrowserWindow* mixed = Mixed();
    Write("C:\\Out\\victim", "untouched\r\n");
    // The export of C:\Out\Report.csv is first written to .report.csv.new.
    QVERIFY(::symlink(Host("C:\\Out\\victim").c_str(), Host("C:\\Out\\.report.csv.new").c_str()) == 0);
    mixed->ExportTo(Host("C:\\Out\\Report.csv"), explorer::ExportFormat::kCsv, false);
    // The victim is unchanged, so the export neither wrote through the link nor truncated its
    // target.
    QCOMPARE(Read("C:\\Out\\victim"), Bytes("untouched\r\n"));
    QVERIFY(Read("C:\\Out\\Report.csv").starts_with("key,value\r\nComma,"));
    // `symlink_status` does not follow links. A regular file here means the link was not renamed
    // into place as the export.
    QVERIFY(std::filesystem::is_regular_file(std::filesystem::symlink_status(Host("C:\\Out\\Report.csv"))));
    // The name as picked, not one that differs in letter case only.
    Write("C:\\Out\\summary.csv", "other file\r\n");
    mixed->ExportTo(Host("C:\\Out\\Summary.csv"), explorer::ExportFormat::kCsv, false);
    QCOMPARE(Read("C:\\Out\\summary.csv"), Bytes("other file\r\n"));
    QCOMPARE(Read("C:\\Out\\Summary.csv"), Read("C:\\Out\\Report.csv"));
    // A file that cannot be made is an error of the file layer, and nothing is left.
    QVERIFY_THROWS_EXCEPTION(platform::Error,
                             mixed->ExportTo(Host("C:\\NoSuch\\x.csv"), explorer::ExportFormat::kCsv, false));
    // Nothing is created along the way, not even the missing folder.
    QVERIFY(!std::filesystem::exists(Host("C:\\NoSuch")));
  }

  void copyPathNamesTheDatabankAndTheSelectedKey() {
    BrowserWindow* mixed = Mixed();
    // With no row selected, only the databank's drive-form path is copied.
    mixed->action("CopyPath")->trigger();
    QCOMPARE(Clipboard(), QString("C:\\Data\\mixed"));
    Select(mixed->sortedList(), "Key, with comma = 1");
    mixed->action("CopyPath")->trigger();
    // With a selected entry, the key follows on a second line; the value is not included.
    QCOMPARE(Clipboard(), QString("C:\\Data\\mixed\nKey, with comma"));
    BrowserWindow* queue = Opened("C:\\Queue\\orders.pof");
    // For this .pof file, a selected row in the plain list does not add a key: only the path is
    // copied.
    Select(queue->plainList(), "ITEM = x");
    queue->action("CopyPath")->trigger();
    QCOMPARE(Clipboard(), QString("C:\\Queue\\orders.pof"));
  }

  void everyMenuItemHasAMnemonicOfItsOwn() {
    BrowserWindow* browser = Mixed();
    // The context-menu actions of both lists are checked alongside the menu bar itself.
    std::vector<std::pair<QString, QList<QAction*>>> menus = {
        {"menu bar", window_->menuBar()->actions()},
        {"sorted list", browser->sortedList()->actions()},
        {"plain list", browser->plainList()->actions()}};
    // Every drop-down menu is added except the one named mRecent.
    for (QAction* top : window_->menuBar()->actions())
      if (top->menu() != nullptr && top->menu()->objectName() != "mRecent")
        menus.push_back({top->text(), top->menu()->actions()});
    for (const auto& [name, items] : menus) {
      std::set<QString> letters;
      int checked = 0;
      for (QAction* item : items) {
        // The Window menu's list of windows is made when it opens.
        if (item->isSeparator() || (name == "&Window" && item->objectName().isEmpty())) continue;
        // `mnemonic` returns the Alt+letter sequence marked by '&', or an empty sequence when the
        // caption has none.
        QString letter = QKeySequence::mnemonic(item->text()).toString();
        QVERIFY2(!letter.isEmpty(), qPrintable(name + ": " + item->text()));
        // `insert` reports `false` for a letter already taken in the same menu, which fails the
        // check and names the item.
        QVERIFY2(letters.insert(letter).second, qPrintable(name + ": " + item->text()));
        ++checked;
      }
      // At least three items must have been checked, so a menu that turned out empty or
      // all-skipped cannot pass.
      QVERIFY2(checked >= 3, qPrintable(name));
    }
    // The captions themselves are as they were.
    QCOMPARE(window_->action("xAddTDS")->text().remove('&'), QString("Add/Update TDS record"));
    QCOMPARE(browser->action("CopyEntry")->text().remove('&'), QString("Copy entry"));
  }

  void downFromTheFindFieldGoesToTheFirstResult_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown);
  }
  void downFromTheFindFieldGoesToTheFirstResult() {
    QFETCH(int, key);
    BrowserWindow* mixed = Mixed();
    mixed->action("FindEntries")->trigger();
    // Typing "caf" filters to Latin and Utf while focus stays in the find field.
    QTest::keyClicks(mixed->findField(), "caf");
    QCOMPARE(QApplication::focusWidget(), mixed->findField());
    QTest::keyClick(mixed->findField(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), mixed->sortedList());
    // Both keys land on row 0 of the filtered list, which is Latin, the first match in sorted
    // order.
    QCOMPARE(mixed->sortedList()->currentIndex().row(), 0);
    QCOMPARE(mixed->SelectedText(), Bytes("Latin = caf\xe9"));
  }

  void aRowSelectedThroughAccessibilityIsFollowedAndEdited() {
    Trigger("mOpenFileLoc");
    BrowserWindow* fileloc = Browsers().back();
    QListView* list = fileloc->sortedList();
    // The accessible table interface is what a screen reader uses; its `selectRow` changes the
    // selection without touching the current index.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible != nullptr && accessible->tableInterface() != nullptr);
    // (The window's list has the keys, so its first row is the current one.)
    int orders = Row(list, "Orders = C:\\Queue\\orders.pof").row();
    QVERIFY(accessible->tableInterface()->selectRow(orders));
    // Rows chosen this way are selected but not current, so the window must act on the selection
    // rather than the current row.
    QVERIFY(list->currentIndex().row() != orders);  // selected, not current
    QCOMPARE(fileloc->SelectedText(), Bytes("Orders = C:\\Queue\\orders.pof"));
    // Return opens the target of the selected entry, and the newest browser shows that databank.
    Press(list, Qt::Key_Return);
    QCOMPARE(Browsers().back()->window().Tag, Bytes("C:\\Queue\\orders.pof"));

    // F2 on a row so selected sets its value.
    BrowserWindow* other = Mixed();
    QListView* entries = other->sortedList();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(entries);
    int quote = Row(entries, "Quote = say \"hi\"").row();
    int utf = Row(entries, "Utf = caf\xc3\xa9").row();
    QVERIFY(table->tableInterface()->selectRow(utf));
    QVERIFY(table->tableInterface()->selectRow(quote));
    // Several selected, none current: the first of them.
    QCOMPARE(other->SelectedText(), Bytes("Quote = say \"hi\""));
    // The current row, when it is one of them.
    entries->selectionModel()->setCurrentIndex(entries->model()->index(utf, 0),
                                               QItemSelectionModel::NoUpdate);
    QCOMPARE(other->SelectedText(), Bytes("Utf = caf\xc3\xa9"));
    entries->selectionModel()->clearSelection();
    QVERIFY(table->tableInterface()->selectRow(quote));
    // The fixture answers the edit prompt with this text.
    replies_ = {"quiet"};
    Press(entries, Qt::Key_F2);
    // The new value is checked in the file itself through the store, not in the list.
    QCOMPARE(Data::Query("C:\\Data\\mixed", "Quote"), Bytes("quiet"));
    QVERIFY(fatal_.empty());
  }

  void aDarkDesktopGivesTheDarkPalette() {
    QPalette light = QApplication::palette();
    QString light_style = QApplication::style()->name();
    // The destructor runs even when a failed check returns early, restoring the light scheme and
    // clearing the scheme source for later tests.
    struct Restore {
      ~Restore() {
        explorer::SetColorSchemeSource([] { return explorer::ColorScheme::kLight; });
        explorer::ApplyColorScheme(*qApp);
        explorer::SetColorSchemeSource({});
      }
    } restore;
    // The scheme is applied when the main window starts, so each case closes the window, resets
    // modules and starts again with a fixed source.
    auto restart = [this](explorer::ColorScheme scheme) {
      window_->close();
      Sandbox::ResetModules();
      explorer::SetColorSchemeSource([scheme] { return scheme; });
      Start();
    };
    restart(explorer::ColorScheme::kDark);
    // The dark scheme switches the style to Fusion, whose palette follows the application palette.
    QCOMPARE(QApplication::style()->name().toLower(), QString("fusion"));
    // `QColor` lightness ranges from 0 to 255. Below 100 counts as dark and above 200 as light.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
    QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 200);
    QVERIFY(window_->area()->background().color().lightness() < 100);
    QListView* list = Mixed()->sortedList();
    QVERIFY(list->palette().color(QPalette::Base).lightness() < 100);
    QVERIFY(list->palette().color(QPalette::Text).lightness() > 200);
    // Light again: the colours from before.
    restart(explorer::ColorScheme::kLight);
    // Returning to light must restore the earlier style and palette exactly, not an approximation
    // of them.
    QCOMPARE(QApplication::style()->name(), light_style);
    QVERIFY(window_->area()->background().color().lightness() > 100);
    QCOMPARE(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
    QCOMPARE(QApplication::palette().color(QPalette::Text), light.color(QPalette::Text));
  }

  void thePortalsSettingIsRead_data() {
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QVariant>("answer");
    // The portal's `color-scheme` values are 1 for dark, 2 for light and 0 for no preference.
    QTest::addColumn<int>("expected");  // -1: no answer, else the scheme
    const int dark = int(explorer::ColorScheme::kDark), light = int(explorer::ColorScheme::kLight);
    QTest::newRow("prefers dark") << true << QVariant(1u) << dark;
    QTest::newRow("prefers light") << true << QVariant(2u) << light;
    QTest::newRow("no preference") << true << QVariant(0u) << -1;
    // Some portals nest the number in a second variant; it must still read as dark.
    QTest::newRow("in a second variant") << true << QVariant::fromValue(QDBusVariant(1u)) << dark;
    QTest::newRow("no number") << true << QVariant(QString("dark")) << -1;
    // No service is registered, so the call fails and no scheme results.
    QTest::newRow("no portal") << false << QVariant() << -1;
  }
  void thePortalsSettingIsRead() {
    QFETCH(bool, portal);
    QFETCH(QVariant, answer);
    QFETCH(int, expected);
    QProcess daemon;
    // `--print-address` writes the private bus's address as the first line of output, which is
    // read below.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted()) QSKIP("no dbus-daemon to run a bus of the test's own");
    QVERIFY(daemon.waitForReadyRead(5000));
    QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // -2 matches no expected value, so a path that never sets `found` cannot pass.
    int found = -2;
    {
      QDBusConnection service = QDBusConnection::connectToBus(address, "portal");
      QDBusConnection client = QDBusConnection::connectToBus(address, "client");
      QVERIFY(service.isConnected() && client.isConnected());
      // The explorer waits for the answer: the portal answers from a thread of its own.
      QThread thread;
      FakePortal settings;
      settings.color_scheme = answer;
      settings.moveToThread(&thread);
      thread.start();
      if (portal) {
        QVERIFY(service.registerService("org.freedesktop.portal.Desktop"));
        QVERIFY(service.registerObject("/org/freedesktop/portal/desktop", &settings,
                                       QDBusConnection::ExportAllSlots));
      }
      std::optional<explorer::ColorScheme> scheme = explorer::PortalColorScheme(client);
      found = scheme ? int(*scheme) : -1;
      // The object is unregistered and the thread stopped before `settings` and `thread` go out of
      // scope at the block's end.
      service.unregisterObject("/org/freedesktop/portal/desktop");
      thread.quit();
      thread.wait();
    }
    // The names given here are those passed to `connectToBus`; disconnecting only after both
    // connection handles are destroyed releases them fully.
    QDBusConnection::disconnectFromBus("portal");
    QDBusConnection::disconnectFromBus("client");
    daemon.terminate();
    daemon.waitForFinished();
    // The comparison comes after the daemon has stopped, so a failure cannot leave the bus process
    // running.
    QCOMPARE(found, expected);
  }

  void gtkThemeDecidesWithoutThePortal_data() {
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<bool>("dark");
    // Only a ":dark" variant suffix selects dark; "dark" inside the theme name does not, nor does
    // an unset variable.
    QTest::newRow("dark variant") << QByteArray("Adwaita:dark") << true;
    QTest::newRow("light theme") << QByteArray("Adwaita") << false;
    QTest::newRow("dark in the name only") << QByteArray("Adwaita-dark") << false;
    QTest::newRow("unset") << QByteArray() << false;
  }
  void gtkThemeDecidesWithoutThePortal() {
    QFETCH(QByteArray, theme);
    QFETCH(bool, dark);
    if (theme.isNull())
      ::unsetenv("GTK_THEME");
    else
      ::setenv("GTK_THEME", theme.constData(), 1);
    bool found = explorer::GtkThemeColorScheme() == explorer::ColorScheme::kDark;
    ::unsetenv("GTK_THEME");
    QCOMPARE(found, dark);
  }
};

QTEST_MAIN(ExportAccessTest)
#include "export_access_test.moc"
