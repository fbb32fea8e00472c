/*
 * The explorer's main window on Qt: it holds the browser windows as subwindows of one document
 * area, builds the menus, the path bar, the search dock and two status-bar widgets, and hands
 * every command to MainBox or the explorer functions. Each menu command runs through RunCommand,
 * where an escaping exception becomes a fatal message and the program exits. After construction
 * StartUp must run: it installs the platform hooks, runs MainBox::StartUp with this window as the
 * screen, restores the row choice and brings the menus in line with MainBox's state. Browser
 * windows made by CreateBrowserWindow report listing progress to ListingStatus, and their caption
 * changes and destruction relabel the windows and refresh the path bar.
 */
#include "explorer/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "explorer/BrowserWindow.h"
#include "explorer/ColorScheme.h"
#include "explorer/Favourites.h"
#include "explorer/GoTo.h"
#include "explorer/Navigation.h"
#include "explorer/SearchAllWindow.h"
#include "explorer/StartupHelp.h"
#include "explorer/Text.h"
#include "explorer/TextDialog.h"
#include "explorer/ViewChoice.h"
#include "explorer/WindowLabels.h"
#include "platform/Hooks.h"

// A label and a progress bar side by side, hidden until a listing reports progress.
ListingStatus::ListingStatus(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel();
  label_->setObjectName("ListingProgress");
  bar_ = new QProgressBar();
  bar_->setObjectName("ListingProgressBar");
  bar_->setMaximumWidth(160);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  hide();
}

// window_ records whose listing is shown, so that Done from any other window leaves the display
// alone.
void ListingStatus::Show(const QObject* window, const std::string& path, long lines, long total) {
  window_ = window;
  // The step that finds the end of the file counts as a line of its own.
  long shown = total > 0 ? std::min(lines, total) : lines;
  label_->setText(QString("Listing %1: %2 of %3 lines").arg(explorer::ToQt(path)).arg(shown).arg(total));
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(shown));
  show();
}

// When a second window's progress has taken the display, the first window finishing does not hide
// it.
void ListingStatus::Done(const QObject* window) {
  if (window != window_) return;
  window_ = nullptr;
  hide();
}

// The icon lives in the explorer's library; its resources load on demand.
static void LoadResources() { Q_INIT_RESOURCE(vesk); }

namespace {

// Pending events run at most this often during long listings and waits, so
// that handling them does not dominate the work between them.
constexpr qint64 kEventIntervalMs = 15;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), area_(new QMdiArea(this)), event_interval_ms_(kEventIntervalMs) {
  setObjectName("MainBox");
  setWindowTitle(MainBox::kMainCaption);
  resize(628, 458);
  setCentralWidget(area_);
  // The document area takes its grey from the colours of the moment it is
  // made, and keeps it: it is given the grey of the scheme now applied.
  explorer::ApplyColorScheme(*qApp);
  area_->setBackground(QApplication::palette().brush(QPalette::Dark));
  // Every failure that reaches RunCommand ends here; unattended, ShowMessage writes it to stderr
  // instead of opening a dialog.
  fatal_ = [this](const std::string& message) {
    if (unattended_)
      ShowMessage("VESK", message);
    else
      QMessageBox::critical(this, "VESK", explorer::ToQt(message));
    // Never returns, so a command that failed goes no further.
    std::exit(1);
  };

  // Must run before the icon below is looked up, or ":/vesk.png" is not found.
  LoadResources();
  setWindowIcon(QIcon(":/vesk.png"));
  advanced_target_ = new QLabel();
  advanced_target_->setObjectName("AdvancedTarget");
  // Stretch 1 lets the target label take the spare width; the listing widget stays at the right as
  // a permanent widget.
  statusBar()->addWidget(advanced_target_, 1);
  listing_ = new ListingStatus();
  statusBar()->addPermanentWidget(listing_);

  QMenuBar* bar = menuBar();
  // A null menu puts the command straight on the menu bar.
  AddAction(nullptr, "mOpenFileLoc", "&Open FileLoc", [] { MainBox::OpenFileLoc(); });
  recent_menu_ = bar->addMenu("&Recent");
  recent_menu_->setObjectName("mRecent");
  // Filled anew each time it opens, so it always shows the current recent list.
  connect(recent_menu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  QMenu* format = bar->addMenu("&Load as");
  format->setObjectName("mFormat");
  auto* group = new QActionGroup(this);
  // Exclusive: checking one choice unchecks the others, and MenusChanged only ever has to check
  // one.
  group->setExclusive(true);
  // Each choice with its object name and caption; load_as_ keeps the way back from a choice to its
  // action, so all five choices have one.
  const std::pair<MainBox::LoadAs, std::pair<const char*, const char*>> items[] = {
      {MainBox::LoadAs::kGuess, {"mFormatAuto", "&Guess"}},
      {MainBox::LoadAs::kDataStorage, {"mFormatDS", "&Data storage"}},
      {MainBox::LoadAs::kCommandFlow, {"mFormatCF", "&Command flow"}},
      {MainBox::LoadAs::kLog, {"mFormatASCII", "L&og"}},
      {MainBox::LoadAs::kAssociated, {"mFormatExternal", "&Associated"}},
  };
  for (const auto& [choice, names] : items) {
    QAction* item =
        AddAction(format, names.first, names.second, [choice = choice] { MainBox::ChooseLoadAs(choice); });
    item->setCheckable(true);
    group->addAction(item);
    load_as_[choice] = item;
  }
  QMenu* advanced = bar->addMenu("&Advanced");
  advanced->setObjectName("xAdvanced");
  AddAction(advanced, "xReSave", "&ReSave sorted", [] { MainBox::ReSaveSorted(); });
  AddAction(advanced, "xAddTDS", "Add/Update &TDS record", [] { MainBox::AddUpdateTdsRecord(); });
  // A null command leaves the item with nothing connected.
  QAction* edit = AddAction(advanced, "xEdit", "&Edit", nullptr);
  edit->setEnabled(false);
  // It stays disabled; its tip says where entries are edited.
  edit->setToolTip(
      "Entries are edited in their window: F2 sets a value, Insert adds an entry, Delete removes one");
  edit->setStatusTip(edit->toolTip());
  advanced->setToolTipsVisible(true);
  window_menu_ = bar->addMenu("&Window");
  window_menu_->setObjectName("mWindow");
  // Kept in a list because FillWindowMenu clears the menu and adds them again; AddAction has made
  // this window their parent, so the clearing does not delete them.
  window_commands_ = {
      AddAction(window_menu_, "mCascade", "&Cascade", [this] { Cascade(); }),
      AddAction(window_menu_, "mTile", "&Tile", [this] { area_->tileSubWindows(); }),
      AddAction(window_menu_, "mCloseAll", "Close &all", [this] { area_->closeAllSubWindows(); }),
      AddAction(window_menu_, "mRefresh", "&Refresh the active window",
                [this] {
                  // Triggers the browser's own command; with no browser in front nothing happens.
                  if (BrowserWindow* browser = ActiveBrowser()) browser->action("Refresh")->trigger();
                }),
      AddAction(window_menu_, "mExport", "&Export the active window…",
                [this] {
                  if (BrowserWindow* browser = ActiveBrowser()) browser->action("Export")->trigger();
                }),
  };
  // Entries as a table or as one-line rows, for every data-storage window.
  QAction* one_line = AddAction(window_menu_, "mOneLineRows", "&One-line rows", nullptr);
  one_line->setCheckable(true);
  // Connected to toggled, so a checked state set in code would also run ChooseRows; StartUp blocks
  // the signal while it restores the saved choice.
  connect(one_line, &QAction::toggled, this, [this](bool on) { RunCommand([this, on] { ChooseRows(on); }); });
  window_commands_.append(one_line);
  window_commands_.append(
      AddAction(window_menu_, "mCloseWindow", "Close &window", [this] { area_->closeActiveSubWindow(); }));
  // Ctrl+F4 is the window's own (its system menu's Close), which the menu shows.
  window_commands_.back()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  // With a widget context the key fires only where the action's widget has focus, so the menu
  // shows Ctrl+F4 while the subwindow keeps handling it.
  window_commands_.back()->setShortcutContext(Qt::WidgetShortcut);
  // The path bar: where the window in front is; a name or path typed there
  // and Return go to it, as Go to does.
  QToolBar* path_bar = addToolBar("Path");
  path_bar->setObjectName("PathBar");
  path_bar->setMovable(false);
  path_ = new QLineEdit();
  path_->setObjectName("PathField");
  path_->setAccessibleName("Path of the active window");
  path_->setPlaceholderText("A name of C:\\FileLoc, or a path");
  path_bar->addWidget(new QLabel(" Path: "));
  path_bar->addWidget(path_);
  connect(path_, &QLineEdit::returnPressed, this, [this] {
    // The text is copied out first, so the command holds its own string.
    std::string typed = path_->text().toStdString();
    RunCommand([typed] { explorer::GoTo(typed); });
  });
  connect(window_menu_, &QMenu::aboutToShow, this, &MainWindow::FillWindowMenu);
  // Hidden until Begin; the commands it asks for also run through RunCommand.
  auto* search = new SearchAllWindow(this);
  addDockWidget(Qt::BottomDockWidgetArea, search);
  search->hide();
  connect(search, &SearchAllWindow::commandRequested, this, &MainWindow::RunCommand);
  QMenu* go = bar->addMenu("&Go");
  go->setObjectName("mGo");
  AddAction(go, "mGoTo", "&Go to…", [this] {
    std::string text;
    // Nothing happens when the question is cancelled.
    if (explorer::AskGoTo(this, text)) explorer::GoTo(text);
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  AddAction(go, "mBack", "&Back", [] {
    explorer::Back();
  })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  AddAction(go, "mForward", "Fo&rward", [] {
    explorer::Forward();
  })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  AddAction(go, "mAddFavourite", "Add to fa&vourites", [this] {
    AddFavourite();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  favourites_menu_ = go->addMenu("F&avourites");
  favourites_menu_->setObjectName("mFavourites");
  connect(favourites_menu_, &QMenu::aboutToShow, this, &MainWindow::FillFavouritesMenu);
  AddAction(go, "mSearchAll", "&Search all databanks…", [search] {
    search->Begin();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

  // Also fires with null when no subwindow is active any more, which the second branch handles.
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activated) {
    if (auto* browser = qobject_cast<BrowserWindow*>(activated)) {
      // Activation runs as a command so that an exception in it is fatal; the path bar follows at
      // once.
      RunCommand([browser] { aWindow::Activate(browser->window()); });
      ShowPath();
      return;
    }
    path_->clear();
    // No window is active: the last one closed, or the main window lost the
    // focus. Once the closing is done, the advanced commands follow.
    QTimer::singleShot(0, this, [this] {
      bool open = false;
      for (QMdiSubWindow* child : area_->subWindowList()) open |= !child->isHidden();
      RunCommand([open] { open ? MainBox::AdvancedChanged() : MainBox::NoWindowActive(); });
    });
  });
  // The start states match ExplorerState's defaults: Guess checked, Add/Update TDS off.
  load_as_[MainBox::LoadAs::kGuess]->setChecked(true);
  action("xAddTDS")->setEnabled(false);
  // The clock that ProcessPendingEvents measures its interval from.
  since_events_.start();
}

// The document area's signals end before the windows in it are deleted.
MainWindow::~MainWindow() { area_->disconnect(this); }

// Adds a named command; a null command leaves the action unconnected for the caller to wire.
QAction* MainWindow::AddAction(QMenu* menu, const char* name, const char* caption,
                               std::function<void()> command) {
  QAction* item = menu != nullptr ? menu->addAction(caption) : menuBar()->addAction(caption);
  item->setObjectName(name);
  // The command is copied into the slot, and running it through RunCommand makes a failure fatal.
  if (command) connect(item, &QAction::triggered, this, [this, command] { RunCommand(command); });
  item->setParent(this);  // kept when its menu is filled anew
  return item;
}

// Searches every child, so each action made by AddAction is found by its object name; an unknown
// name gives null.
QAction* MainWindow::action(const QString& object_name) const { return findChild<QAction*>(object_name); }

void MainWindow::StartUp() {
  // The library calls this while it waits for another program: let the
  // windows work, then sleep a little instead of spinning.
  platform::InstallProcessEventsHook([] {
    QApplication::processEvents();
    QThread::msleep(5);
  });
  // Unattended, the request goes to stderr; otherwise a modal box, with the warning icon only when
  // asked.
  platform::InstallMessageBoxHook([this](const platform::MessageBoxRequest& request) {
    if (unattended_) return ShowMessage(request.title, request.text);
    QMessageBox box(request.warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    explorer::ToQt(request.title), explorer::ToQt(request.text), QMessageBox::Ok, this);
    box.exec();
  });
  // A write that is less safe than usual (no writers' lock, or one that
  // does not reach other machines) goes on; the user is told where they look.
  platform::InstallWarningHook(
      [this](const std::string& text) { statusBar()->showMessage(explorer::ToQt("Warning: " + text)); });
  // Runs before the row choice is restored and before MenusChanged, which reads the state it sets
  // up.
  MainBox::StartUp(*this);
  {
    // The choice of rows the user made last time.
    QSignalBlocker quiet(action("mOneLineRows"));
    one_line_rows_ = explorer::OneLineRowsChosen();
    action("mOneLineRows")->setChecked(one_line_rows_);
  }
  // The menus take the Load-as choice, the advanced commands' states and the target text that
  // start-up left in the state.
  MenusChanged();
}

// A choice equal to the current one does nothing; otherwise every browser switches, table view
// meaning not one-line, and the choice is stored for next time.
void MainWindow::ChooseRows(bool one_line) {
  if (one_line == one_line_rows_) return;
  one_line_rows_ = one_line;
  for (QMdiSubWindow* child : area_->subWindowList())
    if (auto* browser = qobject_cast<BrowserWindow*>(child)) browser->ShowAsTable(!one_line);
  explorer::ChooseOneLineRows(one_line);
}

// Returns false when StartUp threw a std::exception, after telling the user; other exception types
// are not caught here.
bool MainWindow::TryStartUp() {
  try {
    StartUp();
    return true;
  } catch (const std::exception& failure) {
    std::string text = explorer::StartupFailureText(failure);
    if (unattended_) {
      ShowMessage("VESK", text);
    } else {
      // Said where the program was started, too, to be copied from there.
      std::fprintf(stderr, "vesk: %s\n", text.c_str());
      QMessageBox box(QMessageBox::Critical, "VESK", explorer::ToQt(text), QMessageBox::Ok, this);
      box.setTextInteractionFlags(Qt::TextSelectableByMouse);
      box.exec();
    }
    return false;
  }
}

// Runs a command so that any std::exception ends the program with a message.
void MainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::bad_alloc&) {
    // Said as the tools say it: with the databank, never as a bare type name.
    const std::string& databank = MainBox::State().ActiveDataBank;
    // An empty ActiveDataBank gives "out of memory while working on the command".
    fatal_("out of memory while working on " + (databank.empty() ? std::string("the command") : databank));
  } catch (const std::exception& error) {
    fatal_(error.what());
  }
}

// Builds a browser subwindow for a window and connects it to the status bar, the path bar and the
// labels.
explorer::BrowserView* MainWindow::CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) {
  auto* browser = new BrowserWindow(std::move(window), area_);
  // Set before the window is shown, so it opens in the current row mode.
  browser->ShowAsTable(!one_line_rows_);
  area_->addSubWindow(browser);
  connect(browser, &BrowserWindow::commandRequested, this, &MainWindow::RunCommand);
  ListingStatus* status = listing_;
  // The status widget is the context, so the connection ends with it; the caption shows the
  // window's listing path.
  connect(browser, &BrowserWindow::progressed, status, [status, browser](long lines, long total) {
    status->Show(browser, browser->window().listing_path, lines, total);
  });
  connect(browser, &BrowserWindow::listed, status, [status, browser] { status->Done(browser); });
  // A window's path is known once its final caption is set.
  connect(browser, &BrowserWindow::captionChanged, this, &MainWindow::ShowPath);
  // A window closed during its listing ends it too.
  connect(browser, &QObject::destroyed, status, [status, browser] { status->Done(browser); });
  connect(browser, &BrowserWindow::captionChanged, this, &MainWindow::LabelWindows);
  // Queued, so relabelling runs after the deletion has finished and the dying window is no longer
  // among the subwindows.
  connect(browser, &QObject::destroyed, this, &MainWindow::LabelWindows, Qt::QueuedConnection);
  return browser;
}

void MainWindow::SetMainCaption(const std::string& caption) { setWindowTitle(explorer::ToQt(caption)); }

// Makes the menu and status bar mirror MainBox's state; the state is read, never written.
void MainWindow::MenusChanged() {
  const MainBox::ExplorerState& state = MainBox::State();
  load_as_[state.load_as]->setChecked(true);
  action("xReSave")->setEnabled(state.resave_enabled);
  action("xAddTDS")->setEnabled(state.add_tds_enabled);
  advanced_target_->setText(explorer::ToQt(MainBox::AdvancedTarget()));
}

// Skipped if fewer than event_interval_ms_ have passed since the last run: with 15 ms, a call at 5
// ms does nothing and one at 16 ms processes events and restarts the clock.
void MainWindow::ProcessPendingEvents() {
  if (since_events_.elapsed() < event_interval_ms_) return;
  QApplication::processEvents();
  since_events_.restart();
}

void MainWindow::ShowStatus(const std::string& text) {
  // The message goes away after ten seconds.
  constexpr int kStatusMs = 10000;
  statusBar()->showMessage(explorer::ToQt(text), kStatusMs);
}

// Unattended, the text goes to stderr and nothing waits for the user.
void MainWindow::ShowMessage(const std::string& title, const std::string& text) {
  if (unattended_) {
    std::fprintf(stderr, "vesk: %s: %s\n", title.c_str(), text.c_str());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, explorer::ToQt(title), explorer::ToQt(text), QMessageBox::Ok, this);
  box.exec();
}

// Edits text in place and returns true only when accepted; on cancel text keeps its old value.
bool MainWindow::AskText(const std::string& title, const std::string& label, std::string& text,
                         const Refusal& refusal) {
  explorer::TextDialog dialog(this, [this, refusal](const std::string& answer) {
    // An answer passes when there is no refusal or it gives an empty reason; a reason is shown to
    // the user.
    std::string why = refusal ? refusal(answer) : "";
    if (!why.empty()) ShowMessage("VESK", why);
    return why.empty();
  });
  dialog.setObjectName("AskText");
  dialog.setWindowTitle(explorer::ToQt(title));
  dialog.setLabelText(explorer::ToQt(label));
  // A long value is shown whole, wrapped, in a box of its own.
  constexpr size_t kLongText = 80;
  // Past 80 characters the field becomes a multi-line edit in a larger dialog.
  if (text.size() > kLongText) {
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.resize(640, 320);
  }
  dialog.setTextValue(explorer::ToQt(text));
  if (dialog.exec() != QDialog::Accepted) return false;
  text = dialog.textValue().toStdString();
  return true;
}

// key and value change only when OK is pressed; the fields start with their current contents.
bool MainWindow::AskEntry(const std::string& title, const std::string& label, std::string& key,
                          std::string& value) {
  QDialog dialog(this);
  dialog.setObjectName("AskEntry");
  dialog.setWindowTitle(explorer::ToQt(title));
  // Built on the dialog, which therefore owns the layout and every field.
  auto* form = new QFormLayout(&dialog);
  // The databank is named in the dialog, where a long path wraps, not in a
  // title bar that would cut it.
  auto* about = new QLabel(explorer::ToQt(label));
  about->setObjectName("AskEntryLabel");
  about->setWordWrap(true);
  form->addRow(about);
  dialog.setMinimumWidth(360);
  auto* key_field = new QLineEdit(explorer::ToQt(key));
  key_field->setObjectName("Key");
  auto* value_field = new QLineEdit(explorer::ToQt(value));
  value_field->setObjectName("Value");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow("Key:", key_field);
  form->addRow("Value:", value_field);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  key = key_field->text().toStdString();
  value = value_field->text().toStdString();
  return true;
}

// No is the default, so Return answers no; any ending other than clicking Yes returns false.
bool MainWindow::Confirm(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, explorer::ToQt(title), explorer::ToQt(text),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("Confirm");
  box.setDefaultButton(QMessageBox::No);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

// MainBox shuts down while the windows are still open; only then are the subwindows closed, and
// the close is always accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
  RunCommand([] { MainBox::ShutDown(); });
  area_->closeAllSubWindows();
  event->accept();
}

// Cascades, then shares the positions out again so the active window comes last.
void MainWindow::Cascade() {
  area_->cascadeSubWindows();
  // Each window lies lower than the one before: stacked in that order, with
  // the active one last and on top, every title bar shows.
  std::vector<QMdiSubWindow*> shown;
  for (QMdiSubWindow* child : area_->subWindowList())
    if (!child->isHidden()) shown.push_back(child);
  std::vector<QPoint> places;
  for (QMdiSubWindow* child : shown) places.push_back(child->pos());
  // Sorted by height, then left to right: three windows placed at (0,0), (20,20) and (40,40) keep
  // that order.
  std::sort(places.begin(), places.end(),
            [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
  QMdiSubWindow* active = area_->activeSubWindow();
  // Moves the active window to the end and keeps the others in their order, so it takes the lowest
  // place.
  std::stable_partition(shown.begin(), shown.end(),
                        [active](QMdiSubWindow* child) { return child != active; });
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i]->move(places[i]);
    // Raising in list order leaves the active window on top.
    shown[i]->raise();
  }
  // Cascaded windows keep their design size, as far as the area has room.
  for (const auto& [browser, label] : LabelledWindows()) browser->ShrinkIntoArea();
}

// Does nothing while the user types in the field; shows the Tag when there is one, else the
// listing path.
void MainWindow::ShowPath() {
  BrowserWindow* browser = ActiveBrowser();
  if (browser == nullptr || path_->hasFocus()) return;
  const aWindow::Window& window = browser->window();
  path_->setText(explorer::ToQt(window.Tag.empty() ? window.listing_path : window.Tag));
}

// Only a window whose Tag is not empty can be added; the path is copied before the command runs.
void MainWindow::AddFavourite() {
  BrowserWindow* browser = ActiveBrowser();
  if (browser == nullptr || browser->window().Tag.empty()) {
    ShowStatus("Add to favourites: no window with a path is active");
    return;
  }
  std::string path = browser->window().Tag;
  RunCommand([this, path] {
    ShowStatus(explorer::AddFavourite(path) ? path + " is a favourite now"
                                            : path + " is a favourite already");
  });
}

void MainWindow::FillFavouritesMenu() {
  FillPathMenu(favourites_menu_, explorer::Favourites, "(none yet: Add to favourites, Ctrl+D)",
               [](const std::string& path) { explorer::GoTo(path); });
}

// Clears the menu, reads the paths as a command so a failure is fatal, and adds one item per path;
// with none, a disabled item with the given text.
void MainWindow::FillPathMenu(QMenu* menu, const std::function<std::vector<std::string>()>& paths,
                              const char* none, const std::function<void(const std::string&)>& open) {
  menu->clear();
  std::vector<std::string> listed;
  RunCommand([&listed, &paths] { listed = paths(); });
  // Items made by the menu belong to it, so the next clear deletes them along with their
  // connections.
  for (const std::string& path : listed)
    connect(menu->addAction(explorer::MenuText(path)), &QAction::triggered, this,
            [this, path, open] { RunCommand([path, open] { open(path); }); });
  if (listed.empty()) menu->addAction(none)->setEnabled(false);
}

// Null when no subwindow is active or the active one is not a browser.
BrowserWindow* MainWindow::ActiveBrowser() const {
  return qobject_cast<BrowserWindow*>(area_->activeSubWindow());
}

// Pairs each shown browser with a label made from all shown captions together; hidden browsers get
// none.
std::vector<std::pair<BrowserWindow*, std::string>> MainWindow::LabelledWindows() const {
  std::vector<BrowserWindow*> shown;
  std::vector<std::string> captions;
  for (QMdiSubWindow* child : area_->subWindowList()) {
    auto* browser = qobject_cast<BrowserWindow*>(child);
    if (browser == nullptr || browser->isHidden()) continue;
    shown.push_back(browser);
    captions.push_back(browser->Caption());
  }
  std::vector<std::string> labels = explorer::WindowLabels(captions);
  std::vector<std::pair<BrowserWindow*, std::string>> labelled;
  // Indexes labels with the browsers' positions, so WindowLabels must give one label per caption.
  for (size_t i = 0; i < shown.size(); ++i) labelled.emplace_back(shown[i], labels[i]);
  return labelled;
}

void MainWindow::LabelWindows() {
  for (const auto& [browser, label] : LabelledWindows()) browser->setWindowTitle(explorer::ToQt(label));
}

// The fixed commands come first, then one checkable item per shown browser, checked for the active
// one.
void MainWindow::FillWindowMenu() {
  window_menu_->clear();
  window_menu_->addActions(window_commands_);
  window_menu_->addSeparator();
  for (const auto& [child, label] : LabelledWindows()) {
    QAction* item = window_menu_->addAction(explorer::MenuText(label));
    item->setCheckable(true);
    item->setChecked(child == area_->activeSubWindow());
    connect(item, &QAction::triggered, this, [this, child] { area_->setActiveSubWindow(child); });
  }
}

// Each recent path opens through pNewWindow with "C:\\FileLoc" as its source; the result is not
// used here.
void MainWindow::FillRecentMenu() {
  FillPathMenu(recent_menu_, MainBox::RecentDatabanks, "(none yet)",
               [](const std::string& path) { MainBox::pNewWindow("C:\\FileLoc", path); });
}
