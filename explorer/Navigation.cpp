/*
 * Opens databanks and moves to their entries. AskGoTo asks for a name or path in a modal dialog
 * that completes the root databank's names. SelectEntry clears the window's find text, looks up
 * the entry's row with EntryRow, and makes it current in the sorted list. OpenWithEntry resolves
 * the databank through NameToOpen, opens it under C:\FileLoc, records it with RememberOpened, and
 * then hands the new window to SelectEntry.
 */
#include "explorer/Navigation.h"

#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListView>

#include "explorer/BrowserWindow.h"
#include "explorer/GoTo.h"
#include "explorer/Text.h"

namespace explorer {

bool AskGoTo(QWidget* parent, std::string& text) {
  QDialog dialog(parent);
  dialog.setObjectName("GoTo");
  dialog.setWindowTitle("Go to");
  auto* form = new QFormLayout(&dialog);
  auto* field = new QLineEdit(ToQt(text));
  field->setObjectName("GoToText");
  field->setPlaceholderText("a name of C:\\FileLoc, or a path such as C:\\Data\\bank");
  field->setMinimumWidth(320);
  QStringList names;
  // The completer offers every name that RootNames gives and ignores letter case; the field starts
  // out holding the caller's `text`.
  for (const std::string& name : RootNames()) names << ToQt(name);
  auto* completer = new QCompleter(names, field);
  completer->setObjectName("GoToNames");
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  field->setCompleter(completer);
  // Return on a completion goes there: it both picks the name and accepts,
  // once the completer has put the name into the field.
  QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), &dialog,
                   [&dialog] { QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow("Name or path:", field);
  form->addRow(buttons);
  // exec blocks until OK, Cancel or the queued accept from the completer; on Cancel `text` is left
  // as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  text = field->text().toStdString();
  return true;
}

bool SelectEntry(BrowserWindow& browser, const std::string& key, const std::string& item) {
  // The rows of the list are the items in their order while no find text
  // hides some.
  if (!browser.findField()->text().isEmpty()) browser.findField()->clear();
  long row = EntryRow(browser, key, item);
  // A negative row means the window lists no such entry, and nothing is selected.
  if (row < 0) return false;
  QListView* list = browser.sortedList();
  // The row is used directly as a row of the list's model, which only holds while no find text
  // filters it.
  QModelIndex index = list->model()->index(static_cast<int>(row), 0);
  list->setCurrentIndex(index);
  list->setFocus();
  list->scrollTo(index, QAbstractItemView::PositionAtCenter);
  return true;
}

BrowserWindow* OpenWithEntry(const std::string& databank, const std::string& key, const std::string& item) {
  std::optional<std::string> name = NameToOpen(databank);
  if (!name) return nullptr;
  // The window is recorded as opened before any entry is selected, so this happens even when the
  // selection finds nothing.
  Opened opened = OpenWindow("C:\\FileLoc", *name);
  RememberOpened(opened);
  std::shared_ptr<aWindow::Window> window = opened.window;
  // With no window, or a view that is no BrowserWindow, the result is nullptr and nothing is
  // selected.
  auto* browser = window != nullptr ? dynamic_cast<BrowserWindow*>(window->view) : nullptr;
  if (browser != nullptr && !key.empty()) SelectEntry(*browser, key, item);
  return browser;
}

}  // namespace explorer
