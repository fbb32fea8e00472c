#include "explorer/BrowserWindow.h"

#include <QKeyEvent>
#include <QMdiArea>

#include "explorer/Text.h"

namespace {

constexpr int kTwipsPerPixel = 15;

int Pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

BrowserWindow::BrowserWindow(std::shared_ptr<aWindow::Window> window, QWidget* parent)
    : QMdiSubWindow(parent), window_(std::move(window)) {
  setObjectName("aWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* content = new QWidget(this);
  // Both lists fill the window from its top left corner, one over the other.
  sorted_list_ = MakeList("SortedListBox", &sorted_model_, 6012, 4545);
  plain_list_ = MakeList("ListBox", &plain_model_, 6372, 5568);
  sorted_list_->setParent(content);
  plain_list_->setParent(content);
  setWidget(content);
  setGeometry(Pixels(45), Pixels(270), Pixels(6405), Pixels(5685));
}

BrowserWindow::~BrowserWindow() { aWindow::Closed(*window_); }

QListView* BrowserWindow::MakeList(const char* name, QAbstractItemModel* model, int width, int height) {
  auto* list = new QListView();
  list->setObjectName(name);
  list->setModel(model);
  list->setUniformItemSizes(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->move(0, 0);
  list->resize(Pixels(width), Pixels(height));
  list->installEventFilter(this);
  connect(list, &QListView::doubleClicked, this, [this] { emit followRequested(this, SelectedText()); });
  return list;
}

void BrowserWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  setWindowTitle(explorer::ToQt(caption));
}

void BrowserWindow::SetMinimized(bool minimized) {
  if (minimized)
    showMinimized();
  else
    showNormal();
}

void BrowserWindow::Show() {
  show();
  if (mdiArea() != nullptr) mdiArea()->setActiveSubWindow(this);
}

void BrowserWindow::Hide() {
  hide();
  deleteLater();
}

void BrowserWindow::ShowSortedList() {
  plain_list_->hide();
  sorted_list_->show();
}

void BrowserWindow::ShowPlainList() {
  sorted_list_->hide();
  plain_list_->show();
}

void BrowserWindow::SetListSize(int width, int height) {
  sorted_list_->resize(Pixels(width), Pixels(height));
  plain_list_->resize(Pixels(width), Pixels(height));
}

std::string BrowserWindow::SelectedText() const {
  if (!sorted_list_->isHidden()) {
    QModelIndex index = sorted_list_->currentIndex();
    return index.isValid() ? sorted_model_.At(index.row()) : "";
  }
  QModelIndex index = plain_list_->currentIndex();
  return index.isValid() ? plain_model_.At(index.row()) : "";
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  aWindow::Resize(*window_, width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == sorted_list_ || watched == plain_list_) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit followRequested(this, SelectedText());
      return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, event);
}
