#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <functional>
#include <map>
#include <string>

#include "explorer/MainBox.h"
#include "explorer/WindowSystem.h"

class BrowserWindow;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;

// The piece of the main window's status bar that shows the progress of the
// listing that reported last (ListingProgress, ListingProgressBar): a first
// listing runs in a minimized window, whose own status bar is out of sight.
class ListingStatus : public QWidget {
 public:
  explicit ListingStatus(QWidget* parent = nullptr);
  // `window` has listed `lines` of the `total` lines of `path`.
  void Show(const QObject* window, const std::string& path, long lines, long total);
  // The listing of `window` ended, or the window went.
  void Done(const QObject* window);

 private:
  QLabel* label_;
  QProgressBar* bar_;
  const QObject* window_ = nullptr;
};

// MainBox as a Qt multiple-document window. The logic lives in MainBox.cpp
// and aWindow.cpp; this class shows it and forwards the user's commands.
class MainWindow : public QMainWindow, public explorer::WindowSystem {
  Q_OBJECT

 public:
  // What happens to a failure that ends the program: by default it is shown
  // in a message box and the program exits with status 1.
  using FatalHandler = std::function<void(const std::string& message)>;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up of the whole system; runs before the window is first shown.
  void StartUp();
  // StartUp, telling a failure with what to mend (in a box, or on standard
  // error when unattended); whether it succeeded.
  bool TryStartUp();

  void SetFatalHandler(FatalHandler handler) { fatal_ = std::move(handler); }
  // With no one to answer them (vesk --screenshot), messages go to standard
  // error as "vesk: TITLE: TEXT" instead of a box that waits for a click.
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  QMdiArea* area() { return area_; }
  QAction* action(const QString& object_name) const;

  explorer::BrowserView* CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) override;
  void SetMainCaption(const std::string& caption) override;
  void MenusChanged() override;
  void ProcessPendingEvents() override;
  // How often, at most, pending events run during long listings and waits:
  // every 15 ms by default; 0 lets them run at every step.
  void SetEventInterval(qint64 milliseconds) { event_interval_ms_ = milliseconds; }
  void ShowStatus(const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool AskText(const std::string& title, const std::string& label, std::string& text,
               const Refusal& refusal = {}) override;
  bool AskEntry(const std::string& title, const std::string& label, std::string& key,
                std::string& value) override;
  bool Confirm(const std::string& title, const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddAction(QMenu* menu, const char* name, const char* caption, std::function<void()> command);
  void RunCommand(const std::function<void()>& command);
  // The open windows with the labels that tell them apart (WindowLabels).
  std::vector<std::pair<BrowserWindow*, std::string>> LabelledWindows() const;
  // Gives every open window its label as the title shown.
  void LabelWindows();
  void FillWindowMenu();
  void FillRecentMenu();
  void FillFavouritesMenu();
  // Fills `menu` with the paths that `paths` gives, each opened by `open`;
  // `none` stands there when there is none.
  void FillPathMenu(QMenu* menu, const std::function<std::vector<std::string>()>& paths, const char* none,
                    const std::function<void(const std::string&)>& open);
  // Go ▸ Add to favourites: the active window's path.
  void AddFavourite();
  // The path bar shows the active window's path.
  void ShowPath();
  BrowserWindow* ActiveBrowser() const;
  // Window ▸ Cascade.
  void Cascade();
  // View ▸ One-line rows: every data-storage window shows its entries so,
  // or as a table; the choice is kept for the next start.
  void ChooseRows(bool one_line);

  QMdiArea* area_;
  QMenu* window_menu_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QMenu* favourites_menu_ = nullptr;
  QLineEdit* path_ = nullptr;
  QList<QAction*> window_commands_;  // Cascade, Tile, Close all, Refresh, Export
  QLabel* advanced_target_ = nullptr;
  ListingStatus* listing_ = nullptr;
  std::map<MainBox::LoadAs, QAction*> load_as_;
  FatalHandler fatal_;
  bool unattended_ = false;
  bool one_line_rows_ = false;
  QElapsedTimer since_events_;
  qint64 event_interval_ms_;
};
