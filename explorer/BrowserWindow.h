#pragma once

#include <QListView>
#include <QMdiSubWindow>
#include <memory>

#include "explorer/ListModels.h"
#include "explorer/WindowSystem.h"
#include "explorer/aWindow.h"

// aWindow as a Qt child window of the main window's document area.
class BrowserWindow : public QMdiSubWindow, public explorer::BrowserView {
  Q_OBJECT

 public:
  BrowserWindow(std::shared_ptr<aWindow::Window> window, QWidget* parent);
  ~BrowserWindow() override;

  aWindow::Window& window() { return *window_; }
  QListView* sortedList() { return sorted_list_; }
  QListView* plainList() { return plain_list_; }

  void SetCaption(const std::string& caption) override;
  std::string Caption() const override { return caption_; }
  void SetMinimized(bool minimized) override;
  void Show() override;
  void Hide() override;
  void ShowSortedList() override;
  void ShowPlainList() override;
  void AddSortedItem(const std::string& text) override { sorted_model_.Add(text); }
  void AddPlainItem(const std::string& text) override { plain_model_.Add(text); }
  long SortedCount() const override { return sorted_model_.Size(); }
  std::string SortedItem(long index) const override { return sorted_model_.At(index); }
  long PlainCount() const override { return plain_model_.Size(); }
  void SetListSize(int width, int height) override;

  // The text of the selected item of the list shown ("" when none).
  std::string SelectedText() const;

 signals:
  // A follow action with the selected text (double click or Enter).
  void followRequested(BrowserWindow* window, const std::string& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListView* MakeList(const char* name, QAbstractItemModel* model, int width, int height);

  std::shared_ptr<aWindow::Window> window_;
  std::string caption_;
  SortedListModel sorted_model_;
  PlainListModel plain_model_;
  QListView* sorted_list_;
  QListView* plain_list_;
};
