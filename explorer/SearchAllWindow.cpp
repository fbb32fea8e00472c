/*
 * A dock window that runs one DatabankSearch from C:\FileLoc in time slices on a zero-interval
 * timer, so searching and the other windows take turns. Each slice gathers its hits in a vector
 * and appends them to SearchResultsModel in one insertion. The count label then shows the search's
 * Summary. Search replaces any running search and Stop ends one; the button switches between the
 * two. Opening a result emits commandRequested with a command that calls OpenWithEntry.
 */
#include "explorer/SearchAllWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "explorer/Navigation.h"
#include "explorer/Text.h"
#include "platform/Error.h"
#include "platform/Rewrite.h"

namespace {

constexpr char kRoot[] = "C:\\FileLoc";
// A slice reads lines for this long, then lets the windows work.
constexpr qint64 kSliceMs = 8;
// The slice clock is checked only between steps, that is every 64 lines.
constexpr long kLinesPerStep = 64;
// The view takes in at most this many rows a slice: adding a row costs the
// view more than finding it costs the search, so a text that nearly every
// line holds would otherwise make slices far longer than kSliceMs.
constexpr size_t kHitsPerSlice = 2000;

}  // namespace

// Takes the hits by reference and empties the vector, so a caller can reuse it.
void SearchResultsModel::Append(std::vector<explorer::SearchHit>& hits) {
  if (hits.empty()) return;
  int first = static_cast<int>(hits_.size());
  // One insertion covers the whole batch: with 3 rows and 2 hits, rows 3 to 4 are announced. The
  // early return keeps an empty batch from announcing rows 3 to 2.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(hits.size()) - 1);
  hits_.insert(hits_.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
  endInsertRows();
  hits.clear();
}

void SearchResultsModel::Clear() {
  beginResetModel();
  hits_.clear();
  endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  // The tooltip shows the same text as the cell, so a value elided in the middle can still be read
  // whole.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const explorer::SearchHit& hit = hits_[static_cast<size_t>(index.row())];
  // Columns 0, 1 and 2 map to the databank, the key and the value.
  const std::string* texts[] = {&hit.databank, &hit.entry.key, &hit.entry.value};
  return explorer::ToQt(*texts[index.column()]);
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the column headers have text; rows carry no numbers.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const char* names[] = {"Databank", "Key", "Value"};
  return QString(names[section]);
}

SearchAllWindow::SearchAllWindow(QWidget* parent) : QDockWidget("Search all databanks", parent) {
  setObjectName("SearchAll");
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout();
  text_ = new QLineEdit();
  text_->setObjectName("SearchText");
  text_->setPlaceholderText("Key or value contains…");
  text_->setClearButtonEnabled(true);
  button_ = new QPushButton("Search");
  button_->setObjectName("SearchButton");
  bar->addWidget(new QLabel("Find:"));
  bar->addWidget(text_, 1);
  bar->addWidget(button_);
  // How to compare, where to report, and the results to a file.
  auto* options = new QHBoxLayout();
  match_case_ = new QCheckBox("Match &case");
  match_case_->setObjectName("SearchCase");
  whole_words_ = new QCheckBox("Whole wor&ds");
  whole_words_->setObjectName("SearchWords");
  regular_expression_ = new QCheckBox("Regular e&xpression");
  regular_expression_->setObjectName("SearchRegex");
  filter_ = new QLineEdit();
  filter_->setObjectName("SearchFilter");
  filter_->setPlaceholderText("In databanks whose path holds…");
  filter_->setClearButtonEnabled(true);
  export_ = new QPushButton("Ex&port…");
  export_->setObjectName("SearchExport");
  options->addWidget(match_case_);
  options->addWidget(whole_words_);
  options->addWidget(regular_expression_);
  options->addWidget(filter_, 1);
  options->addWidget(export_);
  count_ = new QLabel("Type a text and press Enter to search every databank that C:\\FileLoc leads to.");
  count_->setObjectName("SearchCount");
  count_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  results_ = new QTableView();
  results_->setObjectName("SearchResults");
  results_->setModel(&model_);
  results_->setShowGrid(false);
  results_->setWordWrap(false);
  results_->setAlternatingRowColors(true);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setTextElideMode(Qt::ElideMiddle);
  results_->verticalHeader()->hide();
  // Rows of one height need no measuring, however many come.
  results_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height is the font's height plus 4 pixels.
  results_->verticalHeader()->setDefaultSectionSize(results_->fontMetrics().height() + 4);
  results_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  results_->horizontalHeader()->setStretchLastSection(true);
  results_->horizontalHeader()->resizeSection(0, 180);
  results_->horizontalHeader()->resizeSection(1, 160);
  // Both filters feed eventFilter, which moves between the field and the results with the
  // keyboard.
  results_->installEventFilter(this);
  text_->installEventFilter(this);
  layout->addLayout(bar);
  layout->addLayout(options);
  layout->addWidget(count_);
  layout->addWidget(results_, 1);
  setWidget(content);

  // Return in the text or the filter field starts a new search, as the button does while no search
  // runs.
  connect(text_, &QLineEdit::returnPressed, this, [this] { Search(text_->text()); });
  connect(button_, &QPushButton::clicked, this, [this] {
    if (Running())
      Stop();
    else
      Search(text_->text());
  });
  connect(filter_, &QLineEdit::returnPressed, this, [this] { Search(text_->text()); });
  connect(export_, &QPushButton::clicked, this, [this] {
    // The export writes whatever the model holds at that moment, even while a search is still
    // running.
    QString file = QFileDialog::getSaveFileName(this, "Export the results", "results.csv", "CSV (*.csv)");
    if (file.isEmpty()) return;
    try {
      ExportResults(file.toStdString());
    } catch (const platform::Error& error) {
      QMessageBox::warning(this, "VESK", explorer::ToQt(std::string("Export failed: ") + error.what()));
    }
  });
  connect(results_, &QTableView::doubleClicked, this, &SearchAllWindow::Open);
  // With an interval of 0 the timer fires again as soon as the event loop has handled what is
  // pending.
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, &SearchAllWindow::Slice);
}

SearchAllWindow::~SearchAllWindow() = default;

void SearchAllWindow::Begin() {
  show();
  raise();
  text_->setFocus();
  text_->selectAll();
}

void SearchAllWindow::Search(const QString& text) {
  // Stop sets stopped_ when a search was running, so it is cleared afterwards for the new search.
  Stop();
  model_.Clear();
  stopped_ = false;
  if (text.isEmpty()) {
    // With no search object, ShowCount returns at once and the prompt stays in the label.
    search_.reset();
    count_->setText("Type a text to search for.");
    return;
  }
  explorer::SearchOptions options{match_case_->isChecked(), whole_words_->isChecked(),
                                  regular_expression_->isChecked(), filter_->text().trimmed().toStdString()};
  try {
    search_ = std::make_unique<explorer::DatabankSearch>(text.toStdString(), kRoot, std::move(options));
  } catch (const platform::Error& error) {
    // An options error, such as a regular expression that does not parse, leaves nothing running
    // and shows the reason.
    search_.reset();
    count_->setText(explorer::ToQt(std::string("Nothing was searched: ") + error.what()));
    return;
  }
  button_->setText("Stop");
  slices_.start();
  ShowCount();
}

void SearchAllWindow::ExportResults(const std::string& host_path) const {
  platform::ReplaceHostFile(host_path, explorer::ResultsCsv(model_.hits()));
}

void SearchAllWindow::Stop() {
  // A window with no search running is left as it is.
  if (!Running()) return;
  slices_.stop();
  search_->Stop();
  stopped_ = true;
  button_->setText("Search");
  ShowCount();
}

void SearchAllWindow::Slice() {
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  std::vector<explorer::SearchHit> found;
  try {
    // A slice ends at 8 ms, at the end of the search, or at 2000 hits. The hit count is checked
    // only between steps, so one slice can gather up to 2063 hits.
    while (more && clock.elapsed() < kSliceMs && found.size() < kHitsPerSlice)
      more = search_->Step(kLinesPerStep, [&found](const explorer::SearchHit& hit) { found.push_back(hit); });
  } catch (const std::exception& error) {
    // Hits found before the failure are still shown, and the error is added after the summary.
    model_.Append(found);
    Stop();
    count_->setText(count_->text() + ": " + explorer::ToQt(error.what()));
    return;
  }
  model_.Append(found);
  // Once the search is finished the timer stops and the button goes back to "Search".
  if (!more) {
    slices_.stop();
    button_->setText("Search");
  }
  ShowCount();
}

void SearchAllWindow::ShowCount() {
  if (search_ == nullptr) return;
  std::string text = search_->Summary();
  if (stopped_) text += "; stopped";
  count_->setText(explorer::ToQt(text));
  QStringList unread;
  // The tooltip lists the passed-over and the unreadable databanks, one a line, each with its
  // reason.
  for (const auto* list : {&search_->PassedOver(), &search_->Unread()})
    for (const explorer::UnreadDatabank& databank : *list)
      unread << explorer::ToQt(databank.databank + ": " + databank.reason);
  count_->setToolTip(unread.join("\n"));
}

void SearchAllWindow::Open(const QModelIndex& index) {
  // A row outside the model opens nothing.
  if (!index.isValid() || index.row() >= static_cast<int>(hits().size())) return;
  const explorer::SearchHit& hit = hits()[static_cast<size_t>(index.row())];
  // The strings are copied into the command, so it does not rest on a row that a later search may
  // clear.
  std::string databank = hit.databank;
  std::string key = hit.entry.key;
  // The item takes the "key = value" form that SelectEntry looks for.
  std::string item = key + " = " + hit.entry.value;
  emit commandRequested([databank, key, item] { explorer::OpenWithEntry(databank, key, item); });
}

void SearchAllWindow::closeEvent(QCloseEvent* event) {
  // Closing the window also stops its search, so the timer does not go on reading for a hidden
  // window.
  Stop();
  QDockWidget::closeEvent(event);
}

bool SearchAllWindow::eventFilter(QObject* watched, QEvent* event) {
  // Down from the text goes into the results, on their first row, as in a
  // window's find field.
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Down or Page Down moves into the results only when there is a row to land on; otherwise the
    // field keeps the key.
    if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && results_->model()->rowCount() > 0) {
      results_->setFocus();
      results_->setCurrentIndex(results_->model()->index(0, 0));
      return true;
    }
  }
  if (watched == results_ && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Return or Enter on a result opens it, as a double click does, and the view does not handle
    // the key itself.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Open(results_->currentIndex());
      return true;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}
