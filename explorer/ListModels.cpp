/*
 * Implements the list model: a listing collects texts into a staged ListItems, which EndListing
 * sorts (or keeps in arrival order) and swaps in as items_ within one model reset. Arrange builds
 * order_ (row to index) and rank_ (index to row) for any order other than the items' own. The rows
 * are then either every item, or shown_, the indices that pass the filter, sorted by rank.
 * SetFilter filters at once for an empty filter or a short list; otherwise it hands the items and
 * a copy of the filter to a one-thread pool, and the answer is queued back and kept only if its
 * generation is still current. StopBackground runs before items_ or the rows change.
 */
#include "explorer/ListModels.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <numeric>

#include "explorer/Entries.h"
#include "explorer/Text.h"
#include "platform/Text.h"

namespace {

// How many items a filter run looks at between its looks at whether it went stale.
constexpr long kItemsPerLook = 4096;

}  // namespace

ItemListModel::ItemListModel(bool sorted, QObject* parent) : QAbstractListModel(parent), sorted_(sorted) {
  // One thread at most, so together with StopBackground's wait no two filter runs ever read the
  // items at once.
  pool_.setMaxThreadCount(1);
}

// Waits for a pending run before the members that its answer would touch are destroyed.
ItemListModel::~ItemListModel() { StopBackground(); }

void ItemListModel::StopBackground() {
  // A set flag makes the run return false at its next look (every kItemsPerLook items);
  // waitForDone then blocks until the run has returned and dropped its share of the items.
  if (stale_) stale_->store(true);
  stale_.reset();
  pool_.waitForDone();
  filtering_ = false;
}

void ItemListModel::BeginListing() { staged_ = std::make_unique<explorer::ListItems>(); }

void ItemListModel::Collect(std::string_view text) {
  if (!staged_) BeginListing();
  staged_->Append(text);
}

// Sorting the staged items needs no stop, because a run only ever holds items_; the stop comes
// right before items_ is replaced.
void ItemListModel::EndListing() {
  if (!staged_) return;
  if (sorted_)
    staged_->Sort();
  else
    staged_->KeepOrder();
  StopBackground();
  beginResetModel();
  // Moved into a shared_ptr so that a later filter run can hold the same items while it reads
  // them.
  items_ = std::shared_ptr<explorer::ListItems>(staged_.release());
  // Arrange comes before FilterNow because ArrangeShown sorts shown_ by the rank_ it builds.
  Arrange();
  FilterNow();
  endResetModel();
  emit filtered();
}

void ItemListModel::SetRowOrder(RowOrder order) {
  // The same order again changes nothing and costs no reset.
  if (order == order_kind_) return;
  StopBackground();
  beginResetModel();
  order_kind_ = order;
  Arrange();
  FilterNow();
  endResetModel();
  emit filtered();
}

// kByItem leaves order_ empty. kByItemFalling reverses the identity. kByValue stable-sorts by
// value. kByValueFalling reverses that sort, so equal values also come in falling item order. For
// values b, a, b, the sort gives order_ [1, 0, 2], falling gives [2, 0, 1], and rank_ is then [1,
// 2, 0].
void ItemListModel::Arrange() {
  order_.clear();
  rank_.clear();
  if (order_kind_ == RowOrder::kByItem) return;
  order_.resize(static_cast<size_t>(Size()));
  std::iota(order_.begin(), order_.end(), 0u);
  if (order_kind_ == RowOrder::kByValue || order_kind_ == RowOrder::kByValueFalling)
    std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return platform::CaseInsensitiveLess(explorer::ItemValue(At(a)), explorer::ItemValue(At(b)));
    });
  if (order_kind_ != RowOrder::kByValue) std::reverse(order_.begin(), order_.end());
  rank_.resize(order_.size());
  for (size_t row = 0; row < order_.size(); ++row) rank_[order_[row]] = static_cast<uint32_t>(row);
}

void ItemListModel::ArrangeShown() {
  // In the items' own order shown_ is already rising, since Matching pushes indices in the order
  // it scans them.
  if (order_.empty()) return;
  std::sort(shown_.begin(), shown_.end(), [this](uint32_t a, uint32_t b) { return rank_[a] < rank_[b]; });
}

void ItemListModel::Add(std::string_view text) {
  StopBackground();
  // Any filter or other order could put the new item anywhere among the rows, so the rows are
  // rebuilt; only when every item shows in its own order is the row the item's index.
  if (!all_shown_ || !order_.empty()) {
    // Rare (a listing collects its items); the rows are filtered anew.
    beginResetModel();
    if (sorted_)
      items_->Insert(text);
    else
      items_->AddLast(text);
    Arrange();
    FilterNow();
    endResetModel();
    return;
  }
  // The row is taken before the insert so that beginInsertRows can name it; RowFor gives the same
  // row Insert will use, and a plain list appends at Size().
  int row = static_cast<int>(sorted_ ? items_->RowFor(text) : items_->Size());
  beginInsertRows(QModelIndex(), row, row);
  if (sorted_)
    items_->Insert(text);
  else
    items_->AddLast(text);
  endInsertRows();
}

void ItemListModel::Clear() {
  StopBackground();
  beginResetModel();
  // A fresh ListItems, also dropping any running listing; with a non-empty filter and shown_
  // empty, no row shows until the next listing or filter.
  items_ = std::make_shared<explorer::ListItems>();
  staged_.reset();
  shown_.clear();
  order_.clear();
  rank_.clear();
  all_shown_ = find_.Empty();
  endResetModel();
}

bool ItemListModel::Passes(std::string_view text) const {
  return sorted_ ? find_.InEntry(text) : find_.In(text);
}

bool ItemListModel::Matching(const explorer::ListItems& items, const explorer::FindText& find,
                             const std::vector<uint32_t>* among, const std::atomic<bool>* stale,
                             std::vector<uint32_t>& indices) const {
  // Without `among`, the scan covers every row of the items; with it, only the listed indices, in
  // their order.
  long count = among != nullptr ? static_cast<long>(among->size()) : items.Size();
  for (long i = 0; i < count; ++i) {
    // The flag is read at i = 0, 4096, 8192 and so on, which bounds how long a stale run goes on;
    // a relaxed load suffices for a plain stop flag.
    if (stale != nullptr && i % kItemsPerLook == 0 && stale->load(std::memory_order_relaxed)) return false;
    long index = among != nullptr ? static_cast<long>((*among)[static_cast<size_t>(i)]) : i;
    std::string_view text = items.At(index);
    if (sorted_ ? find.InEntry(text) : find.In(text)) indices.push_back(static_cast<uint32_t>(index));
  }
  return true;
}

void ItemListModel::FilterNow() {
  shown_.clear();
  // An empty filter shows every item and leaves shown_ empty, and ArrangeShown then has nothing to
  // sort.
  all_shown_ = find_.Empty();
  if (!all_shown_) Matching(*items_, find_, nullptr, nullptr, shown_);
  ArrangeShown();
}

void ItemListModel::SetFilter(const QString& text) {
  // A text that holds the one whose rows are shown passes only among them:
  // typing on narrows the rows of the last answer.
  std::vector<uint32_t> among;
  // No narrowing while a run is pending, since shown_ then still holds the answer to an older
  // filter. For example, rows shown for "ab" followed by typing "abC" scan only those rows.
  bool narrowing =
      !all_shown_ && !filtering_ && !find_.Empty() && text.contains(find_.Text(), Qt::CaseInsensitive);
  if (narrowing) among = shown_;
  StopBackground();
  // Bumped before any run starts, so an answer already queued for an earlier filter is dropped.
  ++generation_;
  find_ = explorer::FindText(text);
  // Lists shorter than background_from_ (50000 unless set) are filtered synchronously, within one
  // reset.
  if (find_.Empty() || Size() < background_from_) {
    beginResetModel();
    FilterNow();
    endResetModel();
    emit filtered();
    return;
  }
  // The rows shown stay until the answer comes.
  filtering_ = true;
  stale_ = std::make_shared<std::atomic<bool>>(false);
  // The run gets its own copies of the items pointer, the filter, the stop flag and the
  // generation, so it reads none of the model's changing members.
  pool_.start([this, items = std::shared_ptr<const explorer::ListItems>(items_), find = find_, stale = stale_,
               generation = generation_, among = std::move(among), narrowing]() mutable {
    std::vector<uint32_t> indices;
    bool answered = Matching(*items, find, narrowing ? &among : nullptr, stale.get(), indices);
    // The items are let go here, on this thread, before StopBackground's wait ends.
    items.reset();
    // A stale run posts nothing.
    if (!answered) return;
    // Queued to the model's own thread, the only thread on which shown_ and the other row members
    // change.
    QMetaObject::invokeMethod(
        this,
        [this, indices = std::move(indices), generation]() mutable {
          // The answer to an older filter is dropped and its rows are never shown.
          if (generation != generation_) return;
          beginResetModel();
          shown_ = std::move(indices);
          ArrangeShown();
          all_shown_ = false;
          filtering_ = false;
          stale_.reset();
          endResetModel();
          emit filtered();
        },
        Qt::QueuedConnection);
  });
}

int ItemListModel::RowOf(std::string_view text) const {
  // Plain lists are not sorted, so the shown rows are scanned for the first exact match.
  if (!sorted_) {
    for (int row = 0; row < rowCount(); ++row)
      if (Shown(row) == text) return row;
    return -1;
  }
  // FirstRowOf lands on the first of the texts that are equal in case-insensitive order; the byte
  // comparison then rejects one that differs only in letter case.
  long index = items_->FirstRowOf(text);
  if (index >= Size() || At(index) != text) return -1;
  return RowOfIndex(index);
}

int ItemListModel::RowOfKey(std::string_view key) const {
  if (!sorted_ || key.empty()) return -1;
  // The items of a key sort together, from "key = " on.
  long index = items_->FirstRowOf(std::string(key) + " = ");
  if (index >= Size() || !platform::EqualsIgnoringCase(explorer::ItemKey(At(index)), key)) return -1;
  return RowOfIndex(index);
}

int ItemListModel::RowOfIndex(long index) const {
  // With every item shown, the row is the index itself, or its rank in another order.
  if (all_shown_) return static_cast<int>(order_.empty() ? index : rank_[static_cast<size_t>(index)]);
  auto by_row = [this](uint32_t a, uint32_t b) { return order_.empty() ? a < b : rank_[a] < rank_[b]; };
  // shown_ is ordered by the same rule ArrangeShown used, so a binary search finds the row. With
  // shown_ [4, 9, 12] in item order, index 9 gives row 1, while index 10 lands on 12 and gives -1.
  auto found = std::lower_bound(shown_.begin(), shown_.end(), static_cast<uint32_t>(index), by_row);
  return found != shown_.end() && *found == index ? static_cast<int>(found - shown_.begin()) : -1;
}

int ItemListModel::NextMatch(int row, bool forward, const explorer::FindText& find) const {
  int rows = rowCount();
  if (rows == 0 || find.Empty()) return -1;
  // A step of rows - 1 goes back one row modulo rows while keeping `at` non-negative.
  int step = forward ? 1 : rows - 1;
  // Out of range, forward starts at the last row so the first row looked at is 0, and backward
  // starts at 0 so the first is the last row. With 5 rows, row 2 and backward, it looks at 1, 0,
  // 4, 3, and finally 2.
  int at = row < 0 || row >= rows ? (forward ? rows - 1 : 0) : row;
  for (int looked = 0; looked < rows; ++looked) {
    at = (at + step) % rows;
    std::string_view text = Shown(at);
    if (sorted_ ? find.InEntry(text) : find.In(text)) return at;
  }
  return -1;
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  if (parent.isValid()) return 0;
  return static_cast<int>(all_shown_ ? Size() : static_cast<long>(shown_.size()));
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  // Guards rows past the current count, which a view may still ask about after a reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole: {
      // A line feed inside an entry is shown, not obeyed: the row stays one line.
      QString text = explorer::ToQt(Shown(index.row()));
      return text.replace(QChar('\n'), QChar(kLineFeedSymbol));
    }
    case Qt::ForegroundRole:
      if (ShownShadowed(index.row()))
        return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
      return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      // A shadowed item's note takes the place of the line-feed note.
      if (ShownShadowed(index.row())) return QString(kShadowedNote);
      if (Shown(index.row()).find('\n') != std::string_view::npos) return QString::fromUtf8(kLineFeedNote);
      return {};
    default: return {};
  }
}
