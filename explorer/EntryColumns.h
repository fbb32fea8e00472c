#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

class QListView;
class QStandardItemModel;

// The entries of a data-storage list as a table: a key column and a value
// column under a header whose sections the user resizes. The rows stay the
// list's rows ("key = value" items in the list's order); only their drawing
// splits them, so selection, find and every command work on them as on the
// one-line rows.
class EntryColumnsDelegate : public QStyledItemDelegate {
 public:
  explicit EntryColumnsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  void SetKeyWidth(int pixels) { key_width_ = pixels; }
  int KeyWidth() const { return key_width_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int key_width_ = 180;
};

// The header over a list drawn by EntryColumnsDelegate: "Key" and "Value";
// resizing the key section moves the column border.
class EntryColumnsHeader : public QHeaderView {
 public:
  EntryColumnsHeader(QListView* list, EntryColumnsDelegate* delegate, QWidget* parent = nullptr);

 private:
  QStandardItemModel* labels_;
};
