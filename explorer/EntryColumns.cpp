/*
 * Draws each one-line "key = value" row of a list as two columns and puts a resizable header above
 * them. The delegate lets the style paint the row with its text cleared, then draws the key and
 * the value in areas split at key_width_. The header's sectionResized signal writes the key
 * section's width back into the delegate and repaints the list, so the header border and the drawn
 * border move together.
 */
#include "explorer/EntryColumns.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

void EntryColumnsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  QString text = item.text;
  // Cleared so the style's drawing paints no text; the two parts are drawn below instead.
  item.text.clear();
  const QWidget* widget = item.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  // Background, selection and focus as the style draws them; then the two texts.
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  qsizetype split = text.indexOf(" = ");
  QString key = split < 0 ? text : text.left(split);
  QString value = split < 0 ? QString() : text.mid(split + 3);
  QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  constexpr int kGap = 6;
  // The key area is key_width_ less a 6-pixel gap, never negative: at 180 the key gets 174 pixels
  // and the value starts at 180.
  QRect key_area(area.left(), area.top(), std::max(0, key_width_ - kGap), area.height());
  QRect value_area(area.left() + key_width_, area.top(), std::max(0, area.right() - area.left() - key_width_),
                   area.height());
  bool selected = (item.state & QStyle::State_Selected) != 0;
  QColor colour = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  // An item's own foreground brush colours it only while unselected; a selected row keeps the
  // highlighted-text colour.
  if (!selected && index.data(Qt::ForegroundRole).canConvert<QBrush>())
    colour = index.data(Qt::ForegroundRole).value<QBrush>().color();
  // save and restore keep the pen and font set here from reaching whatever the painter draws next.
  painter->save();
  painter->setPen(colour);
  painter->setFont(item.font);
  for (const auto& [part, place] : {std::pair{key, key_area}, std::pair{value, value_area}})
    painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(part, Qt::ElideRight, place.width()));
  painter->restore();
}

EntryColumnsHeader::EntryColumnsHeader(QListView* list, EntryColumnsDelegate* delegate, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), labels_(new QStandardItemModel(0, 2, this)) {
  setObjectName("EntryColumns");
  labels_->setHorizontalHeaderLabels({"Key", "Value"});
  setModel(labels_);
  setStretchLastSection(true);
  // A header's height, however tall the window: one line of its labels.
  setFixedHeight(fontMetrics().height() + 10);
  // A click on a label orders the rows by that column; a second, the other way.
  setSectionsClickable(true);
  setSortIndicatorShown(true);
  setSortIndicator(0, Qt::AscendingOrder);
  setSectionResizeMode(0, QHeaderView::Interactive);
  // The key section starts at the delegate's width, so the header border and the drawn border
  // agree from the start.
  resizeSection(0, delegate->KeyWidth());
  // Only the key section moves the border; with the list as context, the connection ends when the
  // list goes.
  connect(this, &QHeaderView::sectionResized, list, [list, delegate](int section, int, int size) {
    if (section != 0) return;
    delegate->SetKeyWidth(size);
    list->viewport()->update();
  });
}
