#include "explorer/ListModels.h"

#include "explorer/Text.h"

namespace {

bool Shown(const QModelIndex& index, int role) {
  return index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole);
}

}  // namespace

void SortedListModel::Add(const std::string& text) {
  // The row is known once the text is in; the view learns of it at once.
  int row = static_cast<int>(items_.Add(text));
  beginInsertRows(QModelIndex(), row, row);
  endInsertRows();
}

int SortedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.Size());
}

QVariant SortedListModel::data(const QModelIndex& index, int role) const {
  return Shown(index, role) ? QVariant(explorer::ToQt(items_.At(index.row()))) : QVariant();
}

void PlainListModel::Add(const std::string& text) {
  int row = static_cast<int>(items_.size());
  beginInsertRows(QModelIndex(), row, row);
  items_.push_back(text);
  endInsertRows();
}

int PlainListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PlainListModel::data(const QModelIndex& index, int role) const {
  return Shown(index, role) ? QVariant(explorer::ToQt(items_[static_cast<size_t>(index.row())])) : QVariant();
}
