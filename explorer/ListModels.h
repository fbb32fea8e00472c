#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "explorer/SortedItems.h"

// The models behind a browser window's lists. Items are kept as the library
// gave them (bytes), so a followed item hands on exactly what the file held.
class SortedListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  // Inserts `text` at its sorted position (O(log n) comparisons).
  void Add(const std::string& text);
  const std::string& At(long row) const { return items_.At(row); }
  long Size() const { return items_.Size(); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  explorer::SortedItems items_;
};

class PlainListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void Add(const std::string& text);
  const std::string& At(long row) const { return items_[static_cast<size_t>(row)]; }
  long Size() const { return static_cast<long>(items_.size()); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::string> items_;
};
