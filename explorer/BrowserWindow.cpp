/*
 * Shows one shared aWindow::Window inside an MDI area as two lists, one visible at a time: sorted
 * entries, which can be drawn as columns with a header and a detail pane, and plain lines. A find
 * bar, a bar for outside changes and a status bar sit around them. User actions become closures
 * that Request emits through commandRequested, each holding its own reference to the window. While
 * window_->listing is set, AddSortedItem and AddPlainItem only collect items. ListingEnded then
 * shows them, puts the selection and scroll place saved by Clear or Relist back, and fills the
 * changed bar by comparing snapshots taken before and after a refresh that the file watcher
 * started.
 */
#include "explorer/BrowserWindow.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "databank/Data.h"
#include "explorer/Entries.h"
#include "explorer/EntryColumns.h"
#include "explorer/Export.h"
#include "explorer/Find.h"
#include "explorer/OutsideChanges.h"
#include "explorer/Text.h"
#include "explorer/ToolTip.h"
#include "platform/Paths.h"

namespace {

// Sizes from aWindow are in twips, 15 to a pixel: Pixels divides by it and resizeEvent multiplies
// by it, so 1500 twips give 100 pixels.
constexpr int kTwipsPerPixel = 15;
// Each watcher event restarts the timer, so a burst of changes gives one refresh, 300 ms after the
// last event.
constexpr int kSettleMs = 300;

// Integer division truncates: 6405 twips give 427 pixels.
int Pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

BrowserWindow::BrowserWindow(std::shared_ptr<aWindow::Window> window, QWidget* parent)
    : QMdiSubWindow(parent), window_(std::move(window)) {
  setObjectName("aWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  // SetListSize resizes body_, not the subwindow, so the twip size applies to the lists and bars
  // alone.
  auto* content = new QWidget(this);
  // The find field, both lists (one of them shown) and the status bar fill
  // the window from its top left corner, one under the other.
  body_ = new QWidget(content);
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  find_bar_ = new QWidget();
  auto* find_layout = new QHBoxLayout(find_bar_);
  find_layout->setContentsMargins(2, 2, 2, 2);
  find_ = new QLineEdit();
  find_->setObjectName("Find");
  find_->setPlaceholderText("Key or value contains…");
  find_->setClearButtonEnabled(true);
  find_count_ = new QLabel();
  find_layout->addWidget(new QLabel("Find:"));
  find_layout->addWidget(find_, 1);
  find_layout->addWidget(find_count_);
  find_bar_->hide();
  sorted_list_ = MakeList("SortedListBox", &sorted_model_);
  // The list's own delegate is kept so that ShowAsTable can switch back from the column delegate.
  plain_rows_ = sorted_list_->itemDelegate();
  plain_list_ = MakeList("ListBox", &plain_model_);
  auto* status = new QStatusBar();
  status->setSizeGripEnabled(false);
  count_ = new QLabel();
  count_->setObjectName("EntryCount");
  note_ = new QLabel();
  note_->setObjectName("ListingNote");
  note_->setWordWrap(true);  // a warning is read whole, at any width
  progress_ = new QProgressBar();
  progress_->setMaximumWidth(160);
  progress_->hide();
  status->addWidget(count_);
  status->addWidget(note_, 1);
  status->addPermanentWidget(progress_);
  columns_ = new EntryColumnsDelegate(this);
  header_ = new EntryColumnsHeader(sorted_list_, columns_);
  header_->hide();
  detail_ = new QPlainTextEdit();
  detail_->setObjectName("EntryDetail");
  detail_->setAccessibleName("Value of the selected entry");
  detail_->setReadOnly(true);
  // The detail pane grows to at most 100 pixels.
  detail_->setMaximumHeight(Pixels(1500));
  detail_->hide();
  connect(sorted_list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &BrowserWindow::ShowDetail);
  // Column 0 orders by the whole item and every other column by value; the indicator's direction
  // chooses rising or falling.
  connect(header_, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
    bool rising = order == Qt::AscendingOrder;
    using Order = ItemListModel::RowOrder;
    OrderRows(column == 0 ? (rising ? Order::kByItem : Order::kByItemFalling)
                          : (rising ? Order::kByValue : Order::kByValueFalling));
  });
  // A reset can change the value of the current row, so the detail pane is worked out again.
  connect(&sorted_model_, &QAbstractItemModel::modelReset, this, &BrowserWindow::ShowDetail);
  // The bar that says what changed outside, until the user closes it.
  auto* changed_frame = new QFrame();
  changed_frame->setObjectName("ChangedBar");
  changed_frame->setFrameShape(QFrame::StyledPanel);
  changed_bar_ = changed_frame;
  auto* changed_layout = new QHBoxLayout(changed_bar_);
  changed_layout->setContentsMargins(4, 2, 2, 2);
  changed_text_ = new QLabel();
  changed_text_->setObjectName("ChangedText");
  changed_text_->setWordWrap(true);
  auto* dismiss = new QToolButton();
  dismiss->setObjectName("ChangedBarClose");
  dismiss->setText("×");
  dismiss->setAccessibleName("Close the note of changes");
  connect(dismiss, &QToolButton::clicked, changed_bar_, &QWidget::hide);
  changed_layout->addWidget(changed_text_, 1);
  changed_layout->addWidget(dismiss);
  changed_bar_->hide();
  layout->addWidget(find_bar_);
  layout->addWidget(changed_bar_);
  layout->addWidget(header_);
  layout->addWidget(sorted_list_, 1);
  layout->addWidget(detail_);
  layout->addWidget(plain_list_, 1);
  layout->addWidget(status);
  setWidget(content);
  MakeActions();
  // Keys and tool tips, once every part is there.
  for (QObject* part : {static_cast<QObject*>(find_), static_cast<QObject*>(sorted_list_),
                        static_cast<QObject*>(sorted_list_->viewport()), static_cast<QObject*>(plain_list_),
                        static_cast<QObject*>(plain_list_->viewport())})
    part->installEventFilter(this);
  // Each keystroke filters both models; each model emits filtered when its answer is ready, and
  // Filtered then restores the selection.
  connect(find_, &QLineEdit::textChanged, this, &BrowserWindow::Filter);
  for (ItemListModel* model :
       {static_cast<ItemListModel*>(&sorted_model_), static_cast<ItemListModel*>(&plain_model_)})
    connect(model, &ItemListModel::filtered, this, &BrowserWindow::Filtered);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    // While a listing runs, the timer is started again, so no refresh begins until the listing has
    // ended.
    if (window_->listing) {
      settle_.start();
      return;
    }
    Watch(true);  // a file replaced by a rename is watched anew
    // What the window shows now, to tell what changed outside once it is
    // listed again (which the request does at once, if the file changed).
    outside_before_ = ListedSnapshot();
    // ListingEnded fills the changed bar only while this flag is set, so only a listing reached
    // from this Request reports outside changes; the snapshot is dropped afterwards.
    listing_outside_change_ = true;
    Request(aWindow::RefreshIfChanged);
    listing_outside_change_ = false;
    outside_before_.reset();
  });
  // Changes to the file and to its folder both restart the settle timer rather than refreshing at
  // once.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
  setGeometry(QRect(QPoint(Pixels(45), Pixels(270)), sizeHint()));
}

QSize BrowserWindow::sizeHint() const { return {Pixels(6405), Pixels(5685)}; }

// Hide calls deleteLater, and the deletion reaches here, so aWindow hears of every closing.
BrowserWindow::~BrowserWindow() { aWindow::Closed(*window_); }

QListView* BrowserWindow::MakeList(const char* name, QAbstractItemModel* model) {
  auto* list = new QListView();
  list->setObjectName(name);
  list->setAccessibleName(model == &sorted_model_ ? "Entries" : "Lines");
  list->setModel(model);
  list->setUniformItemSizes(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setTextElideMode(Qt::ElideMiddle);
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The text is taken at the moment of the double click; the command acts on the window later.
  connect(list, &QListView::doubleClicked, this, [this] {
    std::string text = SelectedText();
    Request([text](aWindow::Window& window) { aWindow::Follow(window, text); });
  });
  return list;
}

// WidgetWithChildrenShortcut limits a shortcut to focus inside the widgets that carry the action:
// the lists given, and the whole window for the actions that MakeActions also adds to it. Each
// list shows its actions as its context menu.
QAction* BrowserWindow::AddAction(const char* name, const QString& caption, const QKeySequence& keys,
                                  const std::vector<QListView*>& lists, std::function<void()> work) {
  auto* item = new QAction(caption, this);
  item->setObjectName(name);
  item->setShortcut(keys);
  item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  for (QListView* list : lists) list->addAction(item);
  connect(item, &QAction::triggered, this, std::move(work));
  return item;
}

// Ctrl+C belongs to CopyValue on the sorted list and to CopyLine on the plain list; each shortcut
// acts only in its own list, so the two do not clash.
void BrowserWindow::MakeActions() {
  const std::vector<QListView*> sorted{sorted_list_};
  const std::vector<QListView*> both{sorted_list_, plain_list_};
  // A separator line is added to the context menu of each list.
  auto separate = [this, &both] {
    for (QListView* list : both) {
      auto* line = new QAction(this);
      line->setSeparator(true);
      list->addAction(line);
    }
  };
  AddAction("CopyValue", "Copy &value", QKeySequence(Qt::CTRL | Qt::Key_C), sorted,
            [this] { Copy([](const std::string& item) { return explorer::SplitItem(item).value; }); });
  AddAction("CopyKey", "Copy &key", QKeySequence(Qt::CTRL | Qt::Key_K), sorted,
            [this] { Copy([](const std::string& item) { return explorer::SplitItem(item).key; }); });
  AddAction("CopyEntry", "Copy e&ntry", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), sorted,
            [this] { Copy([](const std::string& item) { return item; }); });
  AddAction("CopyLine", "Copy &line", QKeySequence(Qt::CTRL | Qt::Key_C), {plain_list_},
            [this] { Copy([](const std::string& item) { return item; }); });
  AddAction("CopyPath", "Copy &path", QKeySequence(), both, [this] { CopyPath(); });
  separate();
  AddAction("SetValue", "&Set value…", QKeySequence(Qt::Key_F2), sorted, [this] {
    std::string item = SelectedText();
    Request([item](aWindow::Window& window) { aWindow::SetValue(window, item); });
  });
  AddAction("AddEntry", "&Add entry…", QKeySequence(Qt::Key_Insert), sorted,
            [this] { Request(aWindow::AddEntry); });
  AddAction("RemoveEntry", "&Remove entry", QKeySequence(Qt::Key_Delete), sorted, [this] {
    std::string item = SelectedText();
    Request([item](aWindow::Window& window) { aWindow::RemoveEntry(window, item); });
  });
  AddAction("Paste", "Paste from &clipboard", QKeySequence(Qt::CTRL | Qt::Key_V), sorted, [this] {
    std::string text = QGuiApplication::clipboard()->text().toStdString();
    Request([text](aWindow::Window& window) { aWindow::Paste(window, text); });
  });
  AddAction("Undo", "&Undo", QKeySequence::Undo, sorted, [this] { Request(aWindow::Undo); });
  QAction* redo = AddAction("Redo", "Re&do", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), sorted,
                            [this] { Request(aWindow::Redo); });
  // The shortcuts set here replace the single one that AddAction set, so both Ctrl+Shift+Z and
  // Ctrl+Y redo.
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  separate();
  // Added to the window as well, so Find, Find next, Find previous and Refresh also work while the
  // focus is in the find field.
  addAction(AddAction("FindEntries", "&Find…", QKeySequence(Qt::CTRL | Qt::Key_F), both, [this] {
    find_bar_->show();
    find_->setFocus();
    find_->selectAll();
  }));
  addAction(AddAction("FindNext", "Find nex&t", QKeySequence(Qt::Key_F3), both, [this] { FindNext(true); }));
  addAction(AddAction("FindPrevious", "Find prev&ious", QKeySequence(Qt::SHIFT | Qt::Key_F3), both,
                      [this] { FindNext(false); }));
  addAction(AddAction("Refresh", "R&efresh", QKeySequence(Qt::Key_F5), both,
                      [this] { Request(aWindow::Refresh); }));
  // The action itself does nothing when triggered; its toggled signal turns watching on and off
  // through Watch.
  QAction* automatic =
      AddAction("AutoRefresh", "Refresh &when the file changes", QKeySequence(), both, [] {});
  automatic->setCheckable(true);
  // Live by default: the window follows its file once it knows its path.
  automatic->setChecked(true);
  connect(automatic, &QAction::toggled, this, &BrowserWindow::Watch);
  separate();
  AddAction("Export", "E&xport…", QKeySequence(), sorted, [this] { AskExport(); });
}

QAction* BrowserWindow::action(const QString& object_name) const { return findChild<QAction*>(object_name); }

// The closure holds its own copy of window_, so the aWindow::Window stays alive for the command
// even if this subwindow has been deleted before the command runs.
void BrowserWindow::Request(std::function<void(aWindow::Window&)> command) {
  emit commandRequested([window = window_, command = std::move(command)] { command(*window); });
}

void BrowserWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  setWindowTitle(explorer::ToQt(caption));
  // The path may only now be known, so watching starts again whenever the tag is set and
  // AutoRefresh is checked.
  if (!window_->Tag.empty() && action("AutoRefresh")->isChecked()) Watch(true);
  // A screen reader names each list by what it holds and where from.
  QString where = explorer::ToQt(window_->listing_path.empty() ? window_->Tag : window_->listing_path);
  sorted_list_->setAccessibleName(where.isEmpty() ? "Entries" : "Entries of " + where);
  plain_list_->setAccessibleName(where.isEmpty() ? "Lines" : "Lines of " + where);
  emit captionChanged();
}

void BrowserWindow::SetMinimized(bool minimized) {
  if (minimized) {
    showMinimized();
    return;
  }
  // Restoring is no activation: the window that the user chose meanwhile
  // stays the active one, and the explorer hears of no activation.
  QMdiArea* area = mdiArea();
  QMdiSubWindow* active = area != nullptr ? area->activeSubWindow() : nullptr;
  // The blocker stops the area from signalling an activation while showNormal runs; any change of
  // the active window is then undone explicitly.
  const QSignalBlocker quiet(area);
  showNormal();
  KeepInArea();
  if (area != nullptr && area->activeSubWindow() != active) area->setActiveSubWindow(active);
  // The window in front takes the keys: its list, as after a click into it.
  if (active == this) ShownList()->setFocus();
}

// Shrinks the window so its right and bottom edges stay inside the viewport, without moving it or
// going below minimumSizeHint. With x 600 and a viewport right edge at 799, a width of 300 becomes
// 200.
void BrowserWindow::ShrinkIntoArea() {
  if (mdiArea() == nullptr) return;
  QRect room = mdiArea()->viewport()->rect();
  resize(
      size().boundedTo(QSize(room.right() + 1 - x(), room.bottom() + 1 - y())).expandedTo(minimumSizeHint()));
}

// The size is bounded first, so room.width() - frame.width() is never negative and std::clamp
// always gets a valid range. With a room 800 wide, a frame 300 wide at left 700 moves to left 500.
void BrowserWindow::KeepInArea() {
  if (mdiArea() == nullptr) return;
  QRect room = mdiArea()->viewport()->rect();
  QRect frame = geometry();
  frame.setSize(frame.size().boundedTo(room.size()));
  frame.moveTo(std::clamp(frame.left(), 0, room.width() - frame.width()),
               std::clamp(frame.top(), 0, room.height() - frame.height()));
  setGeometry(frame);
}

void BrowserWindow::Show() {
  show();
  if (mdiArea() != nullptr) mdiArea()->setActiveSubWindow(this);
}

void BrowserWindow::Hide() {
  hide();
  // Deletion runs later, in the event loop; the destructor then reports the window closed.
  deleteLater();
}

void BrowserWindow::ShowSortedList() {
  plain_list_->hide();
  sorted_list_->show();
  header_->setVisible(table_);
  ShowDetail();
}

void BrowserWindow::ShowPlainList() {
  sorted_list_->hide();
  header_->hide();
  detail_->hide();
  plain_list_->show();
}

void BrowserWindow::OrderRows(ItemListModel::RowOrder order) {
  // The selected entry stays selected, wherever its row goes.
  std::string selected = SelectedText();
  sorted_model_.SetRowOrder(order);
  Reselect(selected, std::nullopt);
  if (int row = sorted_list_->currentIndex().row(); row >= 0)
    sorted_list_->scrollTo(sorted_model_.index(row, 0));
}

void BrowserWindow::ShowAsTable(bool table) {
  table_ = table;
  // One-line rows stand in the list's own order.
  if (!table) {
    // Signals are blocked so that resetting the indicator does not start a second ordering through
    // sortIndicatorChanged.
    QSignalBlocker quiet(header_);
    header_->setSortIndicator(0, Qt::AscendingOrder);
    OrderRows(ItemListModel::RowOrder::kByItem);
  }
  sorted_list_->setItemDelegate(table ? static_cast<QAbstractItemDelegate*>(columns_) : plain_rows_);
  // The header shows only in table mode, and only while the sorted list is visible.
  header_->setVisible(table && !sorted_list_->isHidden());
  ShowDetail();
  sorted_list_->viewport()->update();
}

// Shadowed items are left out of the snapshot. With the plain list shown, or with more than 200000
// entries, there is no snapshot, and ListingEnded shows kChangedUncounted instead.
std::optional<Data::Snapshot> BrowserWindow::ListedSnapshot() const {
  // A long listing is not copied for the comparison: it is only said to
  // have changed.
  constexpr long kCompared = 200000;
  if (sorted_list_->isHidden() || sorted_model_.Size() > kCompared) return std::nullopt;
  Data::Snapshot snapshot;
  for (long index = 0; index < sorted_model_.Size(); ++index) {
    if (sorted_model_.Shadowed(index)) continue;
    std::string_view item = sorted_model_.At(index);
    snapshot.entries.push_back(
        {std::string(explorer::ItemKey(item)), std::string(explorer::ItemValue(item))});
  }
  return snapshot;
}

void BrowserWindow::ShowDetail() {
  // A value that its column cannot show whole: long, or of several lines.
  constexpr size_t kLong = 60;
  QModelIndex current = sorted_list_->currentIndex();
  // The row is checked against rowCount because the current index can point past the rows during a
  // reset or a filter.
  std::string_view value = current.isValid() && current.row() < sorted_model_.rowCount()
                               ? explorer::ItemValue(ItemAtSorted(current.row()))
                               : std::string_view();
  // Example: in table mode, a value of 61 bytes, or a short value holding a newline, opens the
  // pane; a 60-byte single-line value does not.
  bool shown =
      table_ && !sorted_list_->isHidden() && (value.size() > kLong || value.find('\n') != value.npos);
  if (shown) detail_->setPlainText(explorer::ToQt(value));
  detail_->setVisible(shown);
}

// A listing collects its items, to be shown at its end; an item added
// otherwise shows at once.
void BrowserWindow::AddSortedItem(const std::string& text) {
  if (window_->listing) {
    sorted_model_.Collect(text);
    return;
  }
  sorted_model_.Add(text);
  ScheduleStatus();
}

void BrowserWindow::AddPlainItem(const std::string& text) {
  if (window_->listing) {
    plain_model_.Collect(text);
    return;
  }
  plain_model_.Add(text);
  ScheduleStatus();
}

long BrowserWindow::SortedCount() const {
  // During a listing the counts are of items collected but not yet shown.
  return window_->listing ? sorted_model_.Collected() : sorted_model_.Size();
}

long BrowserWindow::PlainCount() const {
  return window_->listing ? plain_model_.Collected() : plain_model_.Size();
}

void BrowserWindow::SetListSize(int width, int height) { body_->resize(Pixels(width), Pixels(height)); }

// Exactly one list is visible at a time, so a hidden sorted list means the plain list is shown.
QListView* BrowserWindow::ShownList() const { return sorted_list_->isHidden() ? plain_list_ : sorted_list_; }

std::string BrowserWindow::SelectedText() const {
  QListView* list = ShownList();
  QModelIndex index = list->currentIndex();
  // The current row of a list that has the focus is framed, not selected.
  if (index.isValid() && list->selectionModel()->isSelected(index)) return std::string(ItemAt(index.row()));
  // A row can be selected without becoming current (a screen reader selects
  // through the accessibility interface): the first of them then.
  int first = -1;
  for (const QModelIndex& row : list->selectionModel()->selectedRows())
    if (first < 0 || row.row() < first) first = row.row();
  return first < 0 ? "" : std::string(ItemAt(first));
}

std::string_view BrowserWindow::ItemAt(int row) const {
  // The row is one of the visible rows, after filtering.
  return ShownList() == sorted_list_ ? sorted_model_.Shown(row) : plain_model_.Shown(row);
}

int BrowserWindow::RowOf(std::string_view text) const {
  return ShownList() == sorted_list_ ? sorted_model_.RowOf(text) : plain_model_.RowOf(text);
}

void BrowserWindow::Reselect(const std::string& selected, const std::optional<std::string>& top) {
  QListView* list = ShownList();
  // Fallbacks in order: the same item text; for the sorted list, the same key; the kept row index,
  // clamped to the last row; otherwise nothing. Example: kept row 50 after a relisting of 30 rows
  // selects row 29. With no rows, min gives -1 and nothing is selected.
  int row = selected.empty() ? -1 : RowOf(selected);
  // An entry whose value changed (an edit, another program) is the same
  // entry; one that went leaves the selection on the row that took its place.
  if (row < 0 && !selected.empty() && list == sorted_list_)
    row = sorted_model_.RowOfKey(explorer::ItemKey(selected));
  if (row < 0 && kept_row_ >= 0) row = std::min(kept_row_, list->model()->rowCount() - 1);
  if (row >= 0) list->setCurrentIndex(list->model()->index(row, 0));
  // The top row is restored only if its item is still listed.
  int top_row = top ? RowOf(*top) : -1;
  if (top_row >= 0) list->scrollTo(list->model()->index(top_row, 0), QAbstractItemView::PositionAtTop);
}

void BrowserWindow::Clear() {
  // The place is saved before the models are emptied, so that ListingEnded can restore it.
  KeepPlace();
  sorted_model_.Clear();
  plain_model_.Clear();
  note_->clear();
  UpdateStatus();
}

void BrowserWindow::Relist() {
  KeepPlace();
  sorted_model_.BeginListing();
  plain_model_.BeginListing();
  UpdateStatus();
}

void BrowserWindow::KeepPlace() {
  // The item at the viewport's top-left corner is taken as the top item. kept_row_ stays -1 when
  // nothing is selected.
  QModelIndex top = ShownList()->indexAt(QPoint(1, 1));
  kept_selection_ = SelectedText();
  kept_top_ = top.isValid() ? std::optional<std::string>(ItemAt(top.row())) : std::nullopt;
  kept_row_ = kept_selection_->empty() ? -1 : RowOf(*kept_selection_);
}

void BrowserWindow::Progress(long lines, long total) {
  progress_lines_ = lines;
  progress_total_ = total;
  ScheduleStatus();
}

void BrowserWindow::ListingEnded(const std::string& note) {
  sorted_model_.EndListing();
  plain_model_.EndListing();
#ifdef __GLIBC__
  // Collecting and sorting a long listing, and the rows it replaced, freed
  // far more than the new rows hold: the memory goes back to the system.
  malloc_trim(0);
#endif
  note_->setText(explorer::ToQt(note));
  if (listing_outside_change_) {
    std::optional<Data::Snapshot> after = ListedSnapshot();
    // The bar is shown only when the resulting text is not empty. Without both snapshots, the
    // changes are reported uncounted.
    changed_text_->setText(explorer::ToQt(outside_before_ && after
                                              ? explorer::ChangesText(Data::Changes(*outside_before_, *after))
                                              : explorer::kChangedUncounted));
    changed_bar_->setVisible(!changed_text_->text().isEmpty());
  }
  // The saved place is used once and then cleared, so a later listing does not reuse it.
  if (kept_selection_) Reselect(*kept_selection_, kept_top_);
  kept_selection_.reset();
  kept_top_.reset();
  kept_row_ = -1;
  UpdateStatus();
  emit listed();
}

QString BrowserWindow::CountText() const {
  bool sorted = ShownList() == sorted_list_;
  long all = sorted ? sorted_model_.Size() : plain_model_.Size();
  int shown = sorted ? sorted_model_.rowCount() : plain_model_.rowCount();
  QString unit = sorted ? (all == 1 ? "entry" : "entries") : (all == 1 ? "line" : "lines");
  // Thousands apart, as "1,000,000 entries".
  QLocale grouped = QLocale::c();
  grouped.setNumberOptions(QLocale::DefaultNumberOptions);
  if (find_->text().isEmpty()) return QString("%1 %2").arg(grouped.toString(all), unit);
  return QString("%1 of %2 %3").arg(grouped.toString(shown), grouped.toString(all), unit);
}

QString BrowserWindow::NoteText() const { return note_->text(); }

void BrowserWindow::ScheduleStatus() {
  // Many additions within one pass of the event loop lead to a single UpdateStatus on the next
  // pass.
  if (status_pending_) return;
  status_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    status_pending_ = false;
    UpdateStatus();
  });
}

void BrowserWindow::UpdateStatus() {
  count_->setText(CountText());
  find_count_->setText(CountText());
  progress_->setVisible(window_->listing);
  // The maximum is never below the value, even when lines run past the expected total.
  progress_->setRange(0, static_cast<int>(std::max(progress_total_, progress_lines_)));
  progress_->setValue(static_cast<int>(progress_lines_));
  if (window_->listing) emit progressed(progress_lines_, progress_total_);
}

void BrowserWindow::Filter(const QString& text) {
  // The selection as the user left it, for the rows that the answer brings.
  if (!filter_selection_) filter_selection_ = SelectedText();
  if (!text.isEmpty()) last_find_ = text;
  sorted_model_.SetFilter(text);
  plain_model_.SetFilter(text);
}

void BrowserWindow::Filtered() {
  const ItemListModel& shown = ShownList() == sorted_list_ ? static_cast<const ItemListModel&>(sorted_model_)
                                                           : static_cast<const ItemListModel&>(plain_model_);
  // A filter still running, for example in the background, leaves the saved selection waiting for
  // a later filtered signal.
  if (filter_selection_ && !shown.Filtering()) {
    Reselect(*filter_selection_, std::nullopt);
    filter_selection_.reset();
  }
  UpdateStatus();
}

void BrowserWindow::SetBackgroundFilterFrom(long items) {
  sorted_model_.SetBackgroundFrom(items);
  plain_model_.SetBackgroundFrom(items);
}

void BrowserWindow::FindNext(bool forward) {
  // An empty field searches for the last non-empty find text, so F3 still works after the find bar
  // is closed.
  explorer::FindText find(find_->text().isEmpty() ? last_find_ : find_->text());
  QListView* list = ShownList();
  const ItemListModel& model = list == sorted_list_ ? static_cast<const ItemListModel&>(sorted_model_)
                                                    : static_cast<const ItemListModel&>(plain_model_);
  // From the selected row; the framed current row of a list that has the
  // focus is no selection.
  QModelIndex current = list->currentIndex();
  bool selected = current.isValid() && list->selectionModel()->isSelected(current);
  // With no selected row the search starts from -1. A negative answer (no match) leaves the list
  // as it is.
  int row = model.NextMatch(selected ? current.row() : -1, forward, find);
  if (row < 0) return;
  list->setCurrentIndex(model.index(row, 0));
  list->scrollTo(model.index(row, 0));
}

void BrowserWindow::CloseFind() {
  // Clearing the text emits textChanged, so Filter runs with "" and both lists show all their rows
  // again.
  find_->clear();
  find_bar_->hide();
  ShownList()->setFocus();
}

void BrowserWindow::Copy(const std::function<std::string(const std::string&)>& part) {
  std::vector<std::string> items = SelectedItems();
  // With several items selected, each part is copied in list order and joined by explorer::Lines.
  // With one or none, SelectedText decides, and an empty result copies nothing.
  if (items.size() > 1) {
    for (std::string& item : items) item = part(item);
    QGuiApplication::clipboard()->setText(explorer::ToQt(explorer::Lines(items)));
    return;
  }
  std::string item = SelectedText();
  if (!item.empty()) QGuiApplication::clipboard()->setText(explorer::ToQt(part(item)));
}

void BrowserWindow::Watch(bool on) {
  // Every watched path is removed first, so repeated calls never stack up watches.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (!on || window_->Tag.empty()) return;
  QString file = QString::fromStdString(platform::ToHost(Data::ResolveDatabank(window_->Tag)));
  // The folder too: a file that is deleted and made again is no longer the
  // file that was watched.
  watcher_.addPath(file.left(file.lastIndexOf('/')));
  if (QFileInfo::exists(file)) watcher_.addPath(file);
}

void BrowserWindow::ShowLongItem(QListView* list, const QPoint& at, const QPoint& global) {
  QModelIndex index = list->indexAt(at);
  QRect cell = list->visualRect(index);
  QString text = index.data().toString();
  QString note = index.data(Qt::ToolTipRole).toString();
  // Only a text that is cut off needs the tip, or one that the list notes.
  bool cut = index.isValid() && list->fontMetrics().horizontalAdvance(text) >= cell.width() - 8;
  if (!cut && note.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  QString tip = note.isEmpty() ? QString() : "<qt>" + note.toHtmlEscaped() + "</qt>";
  if (cut) {
    QString wrapped = explorer::WrappedToolTip(text, QToolTip::font(), list->screen()->availableGeometry());
    // When both are present, chopped(5) takes the closing "</qt>" off the note and mid(4) drops
    // the first four characters of the wrapped text, joining the two with a line break.
    tip = tip.isEmpty() ? wrapped : tip.chopped(5) + "<br>" + wrapped.mid(4);
  }
  // Passing the cell's rectangle makes the tip go away once the pointer leaves that cell.
  QToolTip::showText(global, tip, list, cell);
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  // The size goes back to aWindow in twips: 427 pixels become 6405.
  aWindow::Resize(*window_, width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  for (QListView* list : {sorted_list_, plain_list_})
    if (watched == list->viewport() && event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      ShowLongItem(list, help->pos(), help->globalPos());
      // The tip event is consumed here, so the list never shows its own tip.
      return true;
    }
  auto* list = qobject_cast<QListView*>(watched);
  if (list != nullptr && event->type() == QEvent::ShortcutOverride) {
    // The list would take Ctrl+C and F2 for its own copy and edit: the
    // window's commands come first.
    QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
    // Only shortcuts of this list's own actions are held back from the list; other keys reach it
    // as usual.
    for (QAction* item : list->actions())
      if (!item->shortcut().isEmpty() && item->shortcut() == keys) return true;
  }
  if (event->type() != QEvent::KeyPress) return QMdiSubWindow::eventFilter(watched, event);
  int key = static_cast<QKeyEvent*>(event)->key();
  // Escape closes the find from the find field itself, or from a list while find text remains.
  if (key == Qt::Key_Escape && (watched == find_ || !find_->text().isEmpty())) {
    CloseFind();
    return true;
  }
  if (watched == find_ && (key == Qt::Key_Down || key == Qt::Key_PageDown)) {
    EnterResults();
    return true;
  }
  // Enter is consumed on a list even with no selection, so the list never acts on it itself.
  if (list != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // Enter follows the selected item; with none selected it does nothing.
    std::string text = SelectedText();
    if (!text.empty()) Request([text](aWindow::Window& window) { aWindow::Follow(window, text); });
    return true;
  }
  return QMdiSubWindow::eventFilter(watched, event);
}
