#pragma once

#include <QAbstractTableModel>
#include <QDockWidget>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "explorer/SearchAll.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The results of a search, a row each: databank, key, value.
class SearchResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Adds `hits` as rows at the end, in one insertion.
  void Append(std::vector<explorer::SearchHit>& hits);
  void Clear();
  const std::deque<explorer::SearchHit>& hits() const { return hits_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::deque<explorer::SearchHit> hits_;  // grows without moving what it holds
};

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
  // Writes the results as CSV to the file at the host path `host_path`
  // (Export… asks for it); raises platform::Error when it cannot.
  void ExportResults(const std::string& host_path) const;

  QLineEdit* textField() const { return text_; }
  QPushButton* button() const { return button_; }
  QLabel* countLabel() const { return count_; }
  QTableView* results() const { return results_; }
  const std::deque<explorer::SearchHit>& hits() const { return model_.hits(); }

 signals:
  // Opening a result, for the explorer's logic to run.
  void commandRequested(const std::function<void()>& command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Slice();
  void ShowCount();
  void Open(const QModelIndex& index);

  QLineEdit* text_;
  QPushButton* button_;
  QCheckBox* match_case_;
  QCheckBox* whole_words_;
  QCheckBox* regular_expression_;
  QLineEdit* filter_;
  QPushButton* export_;
  QLabel* count_;
  QTableView* results_;
  SearchResultsModel model_;
  std::unique_ptr<explorer::DatabankSearch> search_;
  bool stopped_ = false;
  QTimer slices_;
};
