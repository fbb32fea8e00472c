#include "explorer/SearchAllWindow.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "explorer/Navigation.h"
#include "explorer/Text.h"

namespace {

constexpr char kRoot[] = "C:\\FileLoc";
// A slice reads lines for this long, then lets the windows work.
constexpr qint64 kSliceMs = 8;
constexpr long kLinesPerStep = 64;

}  // namespace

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
  count_ = new QLabel("Type a text and press Enter to search every databank that C:\\FileLoc leads to.");
  count_->setObjectName("SearchCount");
  count_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  model_.setHorizontalHeaderLabels({"Databank", "Key", "Value"});
  results_ = new QTreeView();
  results_->setObjectName("SearchResults");
  results_->setModel(&model_);
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setAlternatingRowColors(true);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setTextElideMode(Qt::ElideMiddle);
  results_->header()->setStretchLastSection(true);
  results_->header()->resizeSection(0, 180);
  results_->header()->resizeSection(1, 160);
  results_->installEventFilter(this);
  layout->addLayout(bar);
  layout->addWidget(count_);
  layout->addWidget(results_, 1);
  setWidget(content);

  connect(text_, &QLineEdit::returnPressed, this, [this] { Search(text_->text()); });
  connect(button_, &QPushButton::clicked, this, [this] {
    if (Running())
      Stop();
    else
      Search(text_->text());
  });
  connect(results_, &QTreeView::doubleClicked, this, &SearchAllWindow::Open);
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
  Stop();
  model_.removeRows(0, model_.rowCount());
  hits_.clear();
  stopped_ = false;
  if (text.isEmpty()) {
    search_.reset();
    count_->setText("Type a text to search for.");
    return;
  }
  search_ = std::make_unique<explorer::DatabankSearch>(text.toStdString(), kRoot);
  button_->setText("Stop");
  slices_.start();
  ShowCount();
}

void SearchAllWindow::Stop() {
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
  try {
    while (more && clock.elapsed() < kSliceMs)
      more = search_->Step(kLinesPerStep, [this](const explorer::SearchHit& hit) { Add(hit); });
  } catch (const std::exception& error) {
    Stop();
    count_->setText(count_->text() + ": " + explorer::ToQt(error.what()));
    return;
  }
  if (!more) {
    slices_.stop();
    button_->setText("Search");
  }
  ShowCount();
}

void SearchAllWindow::Add(const explorer::SearchHit& hit) {
  hits_.push_back(hit);
  QList<QStandardItem*> row;
  for (const std::string* text : {&hit.databank, &hit.entry.key, &hit.entry.value}) {
    auto* cell = new QStandardItem(explorer::ToQt(*text));
    cell->setToolTip(cell->text());
    row << cell;
  }
  model_.appendRow(row);
}

void SearchAllWindow::ShowCount() {
  if (search_ == nullptr) return;
  std::string text = search_->Summary();
  if (stopped_) text += "; stopped";
  count_->setText(explorer::ToQt(text));
  QStringList unread;
  for (const explorer::UnreadDatabank& databank : search_->Unread())
    unread << explorer::ToQt(databank.databank + ": " + databank.reason);
  count_->setToolTip(unread.join("\n"));
}

void SearchAllWindow::Open(const QModelIndex& index) {
  if (!index.isValid() || index.row() >= static_cast<int>(hits_.size())) return;
  const explorer::SearchHit& hit = hits_[static_cast<size_t>(index.row())];
  std::string databank = hit.databank;
  std::string key = hit.entry.key;
  std::string item = key + " = " + hit.entry.value;
  emit commandRequested([databank, key, item] { explorer::OpenWithEntry(databank, key, item); });
}

void SearchAllWindow::closeEvent(QCloseEvent* event) {
  Stop();
  QDockWidget::closeEvent(event);
}

bool SearchAllWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == results_ && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Open(results_->currentIndex());
      return true;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}
