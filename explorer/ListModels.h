#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/Find.h"
#include "explorer/ListItems.h"

// The models behind a browser window's lists. Items are kept as the library
// gave them (bytes), so a followed item hands on exactly what the file held.
// Each model holds every item (At, Size) and shows as rows those that pass
// its filter: all while the filter is empty, else those that contain its text
// without regard to letter case. Filtering never asks the file again.
//
// A listing collects its items apart (Collect) and shows them all at once
// when it ends (EndListing), in one reset: until then the rows of the last
// listing stay shown. A long list is filtered on a thread of its own over
// the items as they stand, so typing never waits for it; a newer filter
// makes a run that has not answered yet stale, and it stops.
class ItemListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The note of a shadowed item, as its tool tip and accessible description show it.
  static constexpr char kShadowedNote[] = "Shadowed: an earlier line of this key counts";
  // A line feed inside an item is shown as this sign, and the item's note says why.
  static constexpr char16_t kLineFeedSymbol = u'\u240A';
  static constexpr char kLineFeedNote[] =
      "\u240A: a line feed without a carriage return, which the store reads as part of this line";

  ~ItemListModel() override;

  // A listing begins that will replace the items; they stay shown until it ends.
  void BeginListing();
  // An item of the listing that runs (one begins with the first).
  void Collect(std::string_view text);
  // The listing's items replace the shown ones, filtered as before.
  void EndListing();
  // Adds `text` outside a listing, shown at once.
  void Add(std::string_view text);
  // Empties the list at once.
  void Clear();

  std::string_view At(long index) const { return items_->At(index); }
  long Size() const { return items_->Size(); }
  // The items of the listing that runs, so far; Size() when none runs.
  long Collected() const { return staged_ ? staged_->Count() : Size(); }
  // Whether the item at `index` is a later line of a key listed before.
  bool Shadowed(long index) const { return items_->Shadowed(index); }

  // The order of the rows: the items' own (for data storage, by key) or,
  // for data storage, by value (letter case aside); rising or falling.
  enum class RowOrder { kByItem, kByItemFalling, kByValue, kByValueFalling };
  void SetRowOrder(RowOrder order);
  RowOrder Order() const { return order_kind_; }

  // Shows the items that contain `text` (key or value, for data storage).
  void SetFilter(const QString& text);
  // Whether the rows shown still wait for the filter's answer.
  bool Filtering() const { return filtering_; }
  // Lists of at least this many items are filtered on their own thread.
  void SetBackgroundFrom(long items) { background_from_ = items; }

  std::string_view Shown(int row) const { return At(IndexOf(row)); }
  bool ShownShadowed(int row) const { return Shadowed(IndexOf(row)); }
  // The row that shows `text`, or -1.
  int RowOf(std::string_view text) const;
  // The first row of a sorted list that shows an item of `key` (letter case
  // aside), or -1.
  int RowOfKey(std::string_view key) const;
  // The row after (or, backward, before) `row` that contains `find`, going
  // round the end; -1 when no row does. `row` -1 starts at the first (last) row.
  int NextMatch(int row, bool forward, const explorer::FindText& find) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 signals:
  // The rows shown follow the filter's text now.
  void filtered();

 protected:
  // `sorted`: kept in the case-insensitive order, filtered by key or value
  // (data storage); else kept in the order added, filtered by whole line.
  ItemListModel(bool sorted, QObject* parent);

 private:
  // The row that shows item `index`, or -1 when the filter hides it.
  int RowOfIndex(long index) const;
  long IndexOf(int row) const {
    if (!all_shown_) return static_cast<long>(shown_[static_cast<size_t>(row)]);
    return order_.empty() ? row : static_cast<long>(order_[static_cast<size_t>(row)]);
  }
  // Makes order_ and rank_ for the order chosen and the items now.
  void Arrange();
  // Puts the rows that pass the filter into the order chosen.
  void ArrangeShown();
  bool Passes(std::string_view text) const;
  // The indices of the items (of those `among`, when given) that pass
  // `find`; false when `stale` was set meanwhile.
  bool Matching(const explorer::ListItems& items, const explorer::FindText& find,
                const std::vector<uint32_t>* among, const std::atomic<bool>* stale,
                std::vector<uint32_t>& indices) const;
  // Filters the items now, within a reset that the caller began.
  void FilterNow();
  // Stops the filter run on the other thread, and waits until it has let go of the items.
  void StopBackground();

  const bool sorted_;
  std::shared_ptr<explorer::ListItems> items_ = std::make_shared<explorer::ListItems>();
  std::unique_ptr<explorer::ListItems> staged_;  // the listing that runs
  explorer::FindText find_;
  bool all_shown_ = true;
  std::vector<uint32_t> shown_;  // the items that pass the filter, by index, in the rows' order
  RowOrder order_kind_ = RowOrder::kByItem;
  std::vector<uint32_t> order_;  // the index of each row, unless the rows are in the items' order
  std::vector<uint32_t> rank_;   // the row of each index in order_
  bool filtering_ = false;
  long background_from_ = 50000;
  uint64_t generation_ = 0;  // of the filter; an answer for an older one is dropped
  std::shared_ptr<std::atomic<bool>> stale_;
  QThreadPool pool_;
};

class SortedListModel : public ItemListModel {
  Q_OBJECT

 public:
  explicit SortedListModel(QObject* parent = nullptr) : ItemListModel(true, parent) {}
};

class PlainListModel : public ItemListModel {
  Q_OBJECT

 public:
  explicit PlainListModel(QObject* parent = nullptr) : ItemListModel(false, parent) {}
};
