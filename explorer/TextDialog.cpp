/*
 * An input dialog that asks a callback before it closes on an accepted answer, and makes Return
 * accept in the multi-line box while Shift+Return breaks the line.
 */
#include "explorer/TextDialog.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace explorer {

TextDialog::TextDialog(QWidget* parent, Accepts accepts)
    : QInputDialog(parent), accepts_(std::move(accepts)) {}

void TextDialog::done(int result) {
  // A refused answer returns without closing, so the typed text stays in place; cancelling never
  // consults accepts_.
  if (result == QDialog::Accepted && accepts_ && !accepts_(textValue().toStdString())) return;
  QInputDialog::done(result);
}

// The box for a long text is made when the dialog is shown.
void TextDialog::showEvent(QShowEvent* event) {
  QInputDialog::showEvent(event);
  if (auto* box = findChild<QPlainTextEdit*>()) {
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The filter sends the box's key presses through eventFilter below.
    box->installEventFilter(this);
  }
}

bool TextDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || qobject_cast<QPlainTextEdit*>(watched) == nullptr)
    return QInputDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    return QInputDialog::eventFilter(watched, event);
  // Both branches return true, so the box never handles Return itself; Shift inserts the line
  // break by hand.
  if (key->modifiers() & Qt::ShiftModifier)
    static_cast<QPlainTextEdit*>(watched)->insertPlainText("\n");
  else
    accept();
  return true;
}

}  // namespace explorer
