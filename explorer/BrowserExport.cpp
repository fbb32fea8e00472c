// A browser window's items handed on: several selected, the export to a
// file, the path, and the way from the find field into the results.
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "explorer/BrowserWindow.h"
#include "explorer/Text.h"
#include "platform/Error.h"

// Rows come from the selection model in the order they were selected; sorting them gives the items
// in list order. ItemAt reads the visible rows, so the find field's filter applies, and no
// selection gives an empty vector.
std::vector<std::string> BrowserWindow::SelectedItems() const {
  QListView* list = ShownList();
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> items;
  for (int row : rows) items.emplace_back(ItemAt(row));
  return items;
}

// With shown_only, only the rows the filter shows are written (rowCount and Shown); otherwise
// every entry of the model is written (Size and At), whatever the find field hides. Errors from
// explorer::Export are not caught here.
void BrowserWindow::ExportTo(const std::string& host_path, explorer::ExportFormat format,
                             bool shown_only) const {
  std::vector<std::string> items;
  if (shown_only) {
    for (int row = 0; row < sorted_model_.rowCount(); ++row) items.emplace_back(sorted_model_.Shown(row));
  } else {
    for (long row = 0; row < sorted_model_.Size(); ++row) items.emplace_back(sorted_model_.At(row));
  }
  explorer::Export(items, format, host_path);
}

// Only the sorted list adds the selected item to the path; from the plain list the path is built
// with an empty item.
void BrowserWindow::CopyPath() {
  std::string selected = ShownList() == sorted_list_ ? SelectedText() : "";
  QGuiApplication::clipboard()->setText(explorer::ToQt(explorer::PathText(window_->Tag, selected)));
}

void BrowserWindow::AskExport() {
  if (ShownList() != sorted_list_) {
    QMessageBox::information(this, "Export", "Only a data-storage listing can be exported.");
    return;
  }
  bool shown_only = false;
  int shown = sorted_model_.rowCount();
  // The question comes up only when the find field has text and hides at least one entry;
  // otherwise every entry is exported.
  if (!find_->text().isEmpty() && shown < sorted_model_.Size()) {
    QMessageBox ask(QMessageBox::Question, "Export",
                    QString("The find field shows %1 of %2 entries. Export only the entries shown?")
                        .arg(shown)
                        .arg(sorted_model_.Size()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    ask.button(QMessageBox::Yes)->setText("&Entries shown");
    ask.button(QMessageBox::No)->setText("&All entries");
    ask.exec();
    // Cancel, or closing the box without a button (clickedButton is null), ends without exporting.
    if (ask.clickedButton() == ask.button(QMessageBox::Cancel) || ask.clickedButton() == nullptr) return;
    shown_only = ask.clickedButton() == ask.button(QMessageBox::Yes);
  }
  const QStringList filters = {"Databank, CR LF lines (*)", "JSON (*.json)", "CSV (*.csv)"};
  QFileDialog dialog(this, "Export");
  dialog.setObjectName("ExportFile");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString file = dialog.selectedFiles().first();
  // A name's own suffix decides; else the kind of file chosen in the dialog.
  explorer::ExportFormat format = explorer::ExportFormat::kDatabank;
  // The .csv test runs last, so it wins over the JSON filter. Examples: "a.csv" with the JSON
  // filter gives kCsv; "a.json" with the CSV filter gives kJson; "a.txt" with the CSV filter gives
  // kCsv; "a" with the first filter stays kDatabank.
  if (file.endsWith(".json", Qt::CaseInsensitive) || dialog.selectedNameFilter() == filters[1])
    format = explorer::ExportFormat::kJson;
  if (file.endsWith(".csv", Qt::CaseInsensitive) ||
      (dialog.selectedNameFilter() == filters[2] && !file.endsWith(".json", Qt::CaseInsensitive)))
    format = explorer::ExportFormat::kCsv;
  try {
    // encodeName turns the name into the system's file name bytes before it is handed on.
    ExportTo(QFile::encodeName(file).toStdString(), format, shown_only);
  } catch (const platform::Error& error) {
    QMessageBox::warning(this, "Export", explorer::ToQt(error.what()));
  }
}

// Reached from the find field on Down or PageDown: focus moves to the visible list, and the first
// row becomes current when there is one.
void BrowserWindow::EnterResults() {
  QListView* list = ShownList();
  list->setFocus();
  if (list->model()->rowCount() > 0) list->setCurrentIndex(list->model()->index(0, 0));
}
