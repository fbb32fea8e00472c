#pragma once

#include <QDockWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "explorer/SearchAll.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// "Search all databanks" as a dock of the main window: a text field, a
// Search/Stop button, the count and a view of the results (databank, key,
// value) that fills as they come. The search runs in slices from a timer on
// the UI thread, each a few milliseconds long, so the windows go on working;
// Stop and closing the dock end it at once. Enter or a double click on a
// result opens its databank with that entry selected.
class SearchAllWindow : public QDockWidget {
  Q_OBJECT

 public:
  explicit SearchAllWindow(QWidget* parent);
  ~SearchAllWindow() override;

  // Shows the dock with the text field focused and its text selected.
  void Begin();
  // Starts a search for `text`; one going on ends first.
  void Search(const QString& text);
  void Stop();
  bool Running() const { return slices_.isActive(); }

  QLineEdit* textField() const { return text_; }
  QPushButton* button() const { return button_; }
  QLabel* countLabel() const { return count_; }
  QTreeView* results() const { return results_; }
  const std::vector<explorer::SearchHit>& hits() const { return hits_; }

 signals:
  // Opening a result, for the explorer's logic to run.
  void commandRequested(const std::function<void()>& command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Slice();
  void Add(const explorer::SearchHit& hit);
  void ShowCount();
  void Open(const QModelIndex& index);

  QLineEdit* text_;
  QPushButton* button_;
  QLabel* count_;
  QTreeView* results_;
  QStandardItemModel model_;
  std::unique_ptr<explorer::DatabankSearch> search_;
  std::vector<explorer::SearchHit> hits_;
  bool stopped_ = false;
  QTimer slices_;
};
