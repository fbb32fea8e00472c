#pragma once

#include <QFileSystemWatcher>
#include <QListView>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "databank/Data.h"
#include "explorer/Export.h"
#include "explorer/ListModels.h"
#include "explorer/WindowSystem.h"
#include "explorer/aWindow.h"

class EntryColumnsDelegate;
class EntryColumnsHeader;
class QAbstractItemDelegate;
class QAction;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QProgressBar;

// aWindow as a Qt child window of the main window's document area: its two
// lists, a find field over them and a status bar under them.
class BrowserWindow : public QMdiSubWindow, public explorer::BrowserView {
  Q_OBJECT

 public:
  BrowserWindow(std::shared_ptr<aWindow::Window> window, QWidget* parent);
  ~BrowserWindow() override;

  aWindow::Window& window() { return *window_; }
  QListView* sortedList() { return sorted_list_; }
  QListView* plainList() { return plain_list_; }
  QLineEdit* findField() { return find_; }
  QAction* action(const QString& object_name) const;
  // The design size: what cascading and a first showing give the window.
  QSize sizeHint() const override;
  // Shrinks the window, where it stands, to end inside the document area.
  void ShrinkIntoArea();

  void SetCaption(const std::string& caption) override;
  std::string Caption() const override { return caption_; }
  void SetMinimized(bool minimized) override;
  void Show() override;
  void Hide() override;
  void ShowSortedList() override;
  void ShowPlainList() override;
  void AddSortedItem(const std::string& text) override;
  void AddPlainItem(const std::string& text) override;
  long SortedCount() const override;
  std::string SortedItem(long index) const override { return std::string(sorted_model_.At(index)); }
  bool SortedItemShadowed(long index) const override { return sorted_model_.Shadowed(index); }
  long PlainCount() const override;
  void SetListSize(int width, int height) override;
  void Clear() override;
  void Relist() override;
  void Progress(long lines, long total) override;
  void ListingEnded(const std::string& note) override;

  // The text of the selected item of the list shown ("" when none): with
  // several selected, the current one when it is selected, else the first.
  std::string SelectedText() const;
  // The selected items of the list shown, in the order of its rows.
  std::vector<std::string> SelectedItems() const;
  // Writes the data-storage listing to the file at the host path
  // `host_path`: every item, or with `shown_only` the rows that the find
  // field shows. Raises platform::Error when it cannot be written.
  void ExportTo(const std::string& host_path, explorer::ExportFormat format, bool shown_only) const;
  // Selects the next (previous) row that contains the find field's text, or
  // the text last typed there; round the end. F3 and Shift+F3.
  void FindNext(bool forward);
  // Entries as a table (key and value columns, a detail pane for a long or
  // multi-line value) or as the one-line rows "key = value".
  void ShowAsTable(bool table);
  bool ShowsTable() const { return table_; }
  // Lists of at least this many items are filtered on a thread of their own.
  void SetBackgroundFilterFrom(long items);
  // The status bar's texts: the count, and the note of the last listing.
  QString CountText() const;
  QString NoteText() const;

 signals:
  // A command of this window for the explorer's logic to run (a follow, a
  // refresh, an edit).
  void commandRequested(const std::function<void()>& command);
  // A listing of this window ended.
  void listed();
  // A listing of this window has listed `lines` of the file's `total` lines.
  void progressed(long lines, long total);
  // The caption changed: the main window tells windows that share one apart.
  void captionChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListView* MakeList(const char* name, QAbstractItemModel* model);
  QAction* AddAction(const char* name, const QString& caption, const QKeySequence& keys,
                     const std::vector<QListView*>& lists, std::function<void()> work);
  void MakeActions();
  void Request(std::function<void(aWindow::Window&)> command);
  QListView* ShownList() const;
  // The item in `row` of the list shown, and the row that shows `text` (-1: none).
  std::string_view ItemAt(int row) const;
  int RowOf(std::string_view text) const;
  void Copy(const std::function<std::string(const std::string&)>& part);
  void CopyPath();
  // Asks for the file and, while the find field filters, which rows; exports.
  void AskExport();
  // Down from the find field: the focus goes to the results, on the first row.
  void EnterResults();
  void Filter(const QString& text);
  void Filtered();
  void KeepPlace();
  void CloseFind();
  void ScheduleStatus();
  void UpdateStatus();
  void Watch(bool on);
  void ShowLongItem(QListView* list, const QPoint& at, const QPoint& global);
  // The entries that the sorted list shows and that count (shadowed rows
  // aside), as a snapshot; none for a long list, or while it is not shown.
  std::optional<Data::Snapshot> ListedSnapshot() const;
  // Orders the rows of the sorted list (the table's header), keeping the selection.
  void OrderRows(ItemListModel::RowOrder order);
  // The detail pane shows the current entry's value when its column cannot.
  void ShowDetail();
  std::string_view ItemAtSorted(int row) const { return sorted_model_.Shown(row); }
  void Reselect(const std::string& selected, const std::optional<std::string>& top);
  void KeepInArea();

  std::shared_ptr<aWindow::Window> window_;
  std::string caption_;
  SortedListModel sorted_model_;
  PlainListModel plain_model_;
  QWidget* body_;
  QWidget* find_bar_;
  QLineEdit* find_;
  QLabel* find_count_;
  QListView* sorted_list_;
  QListView* plain_list_;
  EntryColumnsDelegate* columns_;
  QAbstractItemDelegate* plain_rows_ = nullptr;  // the list's own drawing of one-line rows
  EntryColumnsHeader* header_;
  QPlainTextEdit* detail_;
  QWidget* changed_bar_;
  QLabel* changed_text_;
  // What the list showed when the file changed outside, until it is listed again.
  std::optional<Data::Snapshot> outside_before_;
  bool listing_outside_change_ = false;  // the listing that runs follows a change outside
  bool table_ = false;
  QLabel* count_;
  QProgressBar* progress_;
  QLabel* note_;
  bool status_pending_ = false;
  long progress_lines_ = 0;
  long progress_total_ = 0;
  // What a refresh restores once the list is filled again.
  std::optional<std::string> kept_selection_;
  std::optional<std::string> kept_top_;
  int kept_row_ = -1;  // the row of the kept selection, for when its entry went
  QString last_find_;
  std::optional<std::string> filter_selection_;  // the selection to restore once a filter answers  // the
                                                 // last text typed into the find field
  QFileSystemWatcher watcher_;
  QTimer settle_;  // a burst of changes on disk gives one refresh
};
