#include "explorer/ListModels.h"

#include "explorer/Entries.h"
#include "explorer/Text.h"

namespace {

bool Contains(const std::string& text, const QString& part) {
  return explorer::ToQt(text).contains(part, Qt::CaseInsensitive);
}

bool Displayed(const QModelIndex& index, int role) { return index.isValid() && role == Qt::DisplayRole; }

}  // namespace

void SortedListModel::Add(const std::string& text) {
  if (!filter_.isEmpty()) {
    items_.Add(text);
    if (!Passes(text)) return;
  }
  explorer::SortedItems& rows = filter_.isEmpty() ? items_ : shown_;
  int row = static_cast<int>(rows.RowFor(text));
  beginInsertRows(QModelIndex(), row, row);
  rows.Add(text);
  endInsertRows();
}

void SortedListModel::Clear() {
  beginResetModel();
  items_ = {};
  shown_ = {};
  endResetModel();
}

void SortedListModel::SetFilter(const QString& text) {
  beginResetModel();
  filter_ = text;
  shown_ = {};
  if (!filter_.isEmpty())
    for (long row = 0; row < items_.Size(); ++row)
      if (Passes(items_.At(row))) shown_.Add(items_.At(row));
  endResetModel();
}

bool SortedListModel::Passes(const std::string& text) const {
  Data::Entry entry = explorer::SplitItem(text);
  return Contains(entry.key, filter_) || Contains(entry.value, filter_);
}

const std::string& SortedListModel::Shown(int row) const { return Rows().At(row); }

int SortedListModel::RowOf(const std::string& text) const {
  const explorer::SortedItems& rows = Rows();
  long row = rows.FirstRowOf(text);
  return row < rows.Size() && rows.At(row) == text ? static_cast<int>(row) : -1;
}

int SortedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows().Size());
}

QVariant SortedListModel::data(const QModelIndex& index, int role) const {
  return Displayed(index, role) ? QVariant(explorer::ToQt(Shown(index.row()))) : QVariant();
}

void PlainListModel::Add(const std::string& text) {
  if (filter_.isEmpty()) {
    int row = static_cast<int>(items_.size());
    beginInsertRows(QModelIndex(), row, row);
    items_.push_back(text);
    endInsertRows();
    return;
  }
  items_.push_back(text);
  if (!Passes(text)) return;
  int row = static_cast<int>(shown_.size());
  beginInsertRows(QModelIndex(), row, row);
  shown_.push_back(Size() - 1);
  endInsertRows();
}

void PlainListModel::Clear() {
  beginResetModel();
  items_.clear();
  shown_.clear();
  endResetModel();
}

void PlainListModel::SetFilter(const QString& text) {
  beginResetModel();
  filter_ = text;
  shown_.clear();
  if (!filter_.isEmpty())
    for (long index = 0; index < Size(); ++index)
      if (Passes(At(index))) shown_.push_back(index);
  endResetModel();
}

bool PlainListModel::Passes(const std::string& text) const { return Contains(text, filter_); }

int PlainListModel::RowOf(const std::string& text) const {
  for (int row = 0; row < rowCount(); ++row)
    if (Shown(row) == text) return row;
  return -1;
}

int PlainListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(filter_.isEmpty() ? items_.size() : shown_.size());
}

QVariant PlainListModel::data(const QModelIndex& index, int role) const {
  return Displayed(index, role) ? QVariant(explorer::ToQt(Shown(index.row()))) : QVariant();
}
