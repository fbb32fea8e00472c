#pragma once

#include <QAbstractListModel>
#include <QString>
#include <string>
#include <vector>

#include "explorer/SortedItems.h"

// The models behind a browser window's lists. Items are kept as the library
// gave them (bytes), so a followed item hands on exactly what the file held.
// Each model holds every item (At, Size) and shows as rows those that pass
// its filter: all while the filter is empty, else those that contain its text
// without regard to letter case. Filtering never asks the file again.
class SortedListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  // Inserts `text` at its sorted position (O(log n) comparisons).
  void Add(const std::string& text);
  void Clear();
  const std::string& At(long row) const { return items_.At(row); }
  long Size() const { return items_.Size(); }
  // Shows the items whose key or value contains `text`.
  void SetFilter(const QString& text);
  const std::string& Shown(int row) const;
  // The row that shows `text`, or -1.
  int RowOf(const std::string& text) const;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  bool Passes(const std::string& text) const;
  const explorer::SortedItems& Rows() const { return filter_.isEmpty() ? items_ : shown_; }

  explorer::SortedItems items_;
  explorer::SortedItems shown_;  // the items that pass a filter
  QString filter_;
};

class PlainListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void Add(const std::string& text);
  void Clear();
  const std::string& At(long row) const { return items_[static_cast<size_t>(row)]; }
  long Size() const { return static_cast<long>(items_.size()); }
  // Shows the lines that contain `text`.
  void SetFilter(const QString& text);
  const std::string& Shown(int row) const { return filter_.isEmpty() ? At(row) : At(shown_[row]); }
  int RowOf(const std::string& text) const;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  bool Passes(const std::string& text) const;

  std::vector<std::string> items_;
  std::vector<long> shown_;  // the items that pass a filter, by index
  QString filter_;
};
