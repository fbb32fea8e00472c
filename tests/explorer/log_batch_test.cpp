// A log opened for showing while a listing gathers its log lines in a batch.
#include "tests/explorer/ExplorerFixture.h"

class LogBatchTest : public ExplorerFixture {
  Q_OBJECT

  // The lines of a file that end in CR LF, as the log viewer lists them.
  std::vector<std::string> RawLines(const std::string& windows_path) const {
    std::vector<std::string> lines;
    std::string text = Read(windows_path);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  // The log opened while the listing of a databank is halfway holds every
  // line written so far, those that the listing's batch still gathers
  // included, in the order they were written.
  void aLogOpenedDuringAListingShowsEveryLineSoFar() {
    const std::string log = "C:\\Vesk\\Database_IO.log";
    BigDatabank("C:\\Data\\big", 400);
    long listed_then = 0;
    BrowserWindow* shown = nullptr;
    QTimer opener;
    opener.setInterval(0);
    connect(&opener, &QTimer::timeout, [&] {
      // The window being listed is the only one open.
      std::vector<BrowserWindow*> open = Browsers();
      if (open.size() != 1 || open[0]->SortedCount() < 50) return;
      opener.stop();
      listed_then = open[0]->SortedCount();
      shown = Opened(log);
    });
    window_->SetEventInterval(0);  // events between the lines of the listing
    opener.start();
    MainBox::pNewWindow("", "C:\\Data\\big");
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->Caption(), log + " | Log");
    BrowserWindow* listing = Browsers().front();
    QCOMPARE(listing->Caption(), std::string("C:\\Data\\big | DSP"));
    QCOMPARE(listing->SortedCount(), 400L);
    QVERIFY(listed_then >= 50 && listed_then < 400);

    std::vector<std::string> items = Items(shown->plainList());
    std::vector<std::string> written = RawLines(log);
    QVERIFY(items.size() <= written.size());
    QVERIFY(std::equal(items.begin(), items.end(), written.begin()));
    std::string n = std::to_string(listed_then);
    std::string last_listed = "QueryByLineNumber [" + n + "] ==>> [Key" + n + "=value " + n + "]";
    QVERIFY2(std::any_of(items.begin(), items.end(),
                         [&](const std::string& item) { return item.ends_with(last_listed); }),
             ("the log shown lacks: " + last_listed + "; it shows " + std::to_string(items.size()) + " lines")
                 .c_str());
    QVERIFY(fatal_.empty());
  }
};

QTEST_MAIN(LogBatchTest)
#include "log_batch_test.moc"
