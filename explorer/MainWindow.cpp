#include "explorer/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QThread>
#include <cstdlib>

#include "explorer/BrowserWindow.h"
#include "explorer/Text.h"
#include "platform/Hooks.h"

namespace {

// Pending events run at most this often during long listings and waits, so
// that handling them does not dominate the work between them.
constexpr qint64 kEventIntervalMs = 15;

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setObjectName("MainBox");
  setWindowTitle("NUVIK Vesk");
  resize(628, 458);
  setCentralWidget(area_);
  fatal_ = [this](const std::string& message) {
    QMessageBox::critical(this, "VESK", explorer::ToQt(message));
    std::exit(1);
  };

  QMenuBar* bar = menuBar();
  AddAction(nullptr, "mOpenFileLoc", "Open FileLoc", [] { MainBox::OpenFileLoc(); });
  QMenu* format = bar->addMenu("Load as");
  format->setObjectName("mFormat");
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  const std::pair<MainBox::LoadAs, std::pair<const char*, const char*>> items[] = {
      {MainBox::LoadAs::kGuess, {"mFormatAuto", "Guess"}},
      {MainBox::LoadAs::kDataStorage, {"mFormatDS", "Data storage"}},
      {MainBox::LoadAs::kCommandFlow, {"mFormatCF", "Command flow"}},
      {MainBox::LoadAs::kLog, {"mFormatASCII", "Log"}},
      {MainBox::LoadAs::kAssociated, {"mFormatExternal", "Associated"}},
  };
  for (const auto& [choice, names] : items) {
    QAction* item =
        AddAction(format, names.first, names.second, [choice = choice] { MainBox::ChooseLoadAs(choice); });
    item->setCheckable(true);
    group->addAction(item);
    load_as_[choice] = item;
  }
  QMenu* advanced = bar->addMenu("Advanced");
  advanced->setObjectName("xAdvanced");
  AddAction(advanced, "xReSave", "ReSave sorted", [] { MainBox::ReSaveSorted(); });
  AddAction(advanced, "xAddTDS", "Add/Update TDS record", [] { MainBox::AddUpdateTdsRecord(); });
  AddAction(advanced, "xEdit", "Edit", nullptr)->setEnabled(false);
  window_menu_ = bar->addMenu("Window");
  window_menu_->setObjectName("mWindow");
  connect(window_menu_, &QMenu::aboutToShow, this, &MainWindow::FillWindowMenu);

  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activated) {
    if (auto* browser = qobject_cast<BrowserWindow*>(activated))
      RunCommand([browser] { aWindow::Activate(browser->window()); });
  });
  load_as_[MainBox::LoadAs::kGuess]->setChecked(true);
  action("xAddTDS")->setEnabled(false);
  since_events_.start();
}

QAction* MainWindow::AddAction(QMenu* menu, const char* name, const char* caption,
                               std::function<void()> command) {
  QAction* item = menu != nullptr ? menu->addAction(caption) : menuBar()->addAction(caption);
  item->setObjectName(name);
  if (command) connect(item, &QAction::triggered, this, [this, command] { RunCommand(command); });
  return item;
}

QAction* MainWindow::action(const QString& object_name) const { return findChild<QAction*>(object_name); }

void MainWindow::StartUp() {
  // The library calls this while it waits for another program: let the
  // windows work, then sleep a little instead of spinning.
  platform::InstallProcessEventsHook([] {
    QApplication::processEvents();
    QThread::msleep(5);
  });
  platform::InstallMessageBoxHook([this](const platform::MessageBoxRequest& request) {
    QMessageBox box(request.warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    explorer::ToQt(request.title), explorer::ToQt(request.text), QMessageBox::Ok, this);
    box.exec();
  });
  MainBox::StartUp(*this);
  MenusChanged();
}

void MainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    fatal_(error.what());
  }
}

explorer::BrowserView* MainWindow::CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) {
  auto* browser = new BrowserWindow(std::move(window), area_);
  area_->addSubWindow(browser);
  connect(browser, &BrowserWindow::followRequested, this,
          [this](BrowserWindow* from, const std::string& text) {
            RunCommand([from, text] { aWindow::Follow(from->window(), text); });
          });
  return browser;
}

void MainWindow::SetMainCaption(const std::string& caption) { setWindowTitle(explorer::ToQt(caption)); }

void MainWindow::MenusChanged() {
  const MainBox::ExplorerState& state = MainBox::State();
  load_as_[state.load_as]->setChecked(true);
  action("xReSave")->setEnabled(state.resave_enabled);
  action("xAddTDS")->setEnabled(state.add_tds_enabled);
}

void MainWindow::ProcessPendingEvents() {
  if (since_events_.elapsed() < kEventIntervalMs) return;
  QApplication::processEvents();
  since_events_.restart();
}

void MainWindow::ShowMessage(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, explorer::ToQt(title), explorer::ToQt(text), QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  RunCommand([] { MainBox::ShutDown(); });
  area_->closeAllSubWindows();
  event->accept();
}

void MainWindow::FillWindowMenu() {
  window_menu_->clear();
  for (QMdiSubWindow* child : area_->subWindowList()) {
    if (child->isHidden()) continue;
    QAction* item = window_menu_->addAction(child->windowTitle());
    item->setCheckable(true);
    item->setChecked(child == area_->activeSubWindow());
    connect(item, &QAction::triggered, this, [this, child] { area_->setActiveSubWindow(child); });
  }
}
