// The explorer under test: a sandboxed world, a started main window and the
// helpers that drive it. Message boxes and dialogs are answered as they come.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "databank/Data.h"
#include "explorer/BrowserWindow.h"
#include "explorer/EntryColumns.h"
#include "explorer/MainBox.h"
#include "explorer/MainWindow.h"
#include "explorer/ReSave.h"
#include "platform/FaultHost.h"
#include "platform/Text.h"
#include "tests/Sandbox.h"

inline std::string Bytes(const char* text) { return text; }

// No Q_OBJECT here: the test classes that derive from it carry their own.
class ExplorerFixture : public QObject {
 protected:
  std::optional<Sandbox> sandbox_;
  std::unique_ptr<MainWindow> window_;
  std::vector<std::string> fatal_;
  std::vector<QString> messages_;  // texts of message boxes, closed as they come
  QTimer* closer_ = nullptr;
  bool confirm_ = true;        // how the fixture answers a question
  QStringList replies_;        // what it types into a dialog's fields
  int dialogs_ = 0;            // the dialogs it answered
  QStringList entry_dialogs_;  // the title and the text of each entry dialog, "TITLE: TEXT"

  std::string Host(const std::string& windows_path) const { return sandbox_->Host(windows_path); }
  void Write(const std::string& windows_path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Host(windows_path)).parent_path());
    std::ofstream(Host(windows_path), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& windows_path) const {
    std::ifstream in(Host(windows_path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Lines(const std::string& windows_path) const {
    std::vector<std::string> lines;
    std::string text = Read(windows_path);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = text.substr(start, end - start);
      lines.push_back(line.substr(line.find("| ") + 2));
    }
    return lines;
  }

  void Start() {
    window_ = std::make_unique<MainWindow>();
    window_->SetFatalHandler([this](const std::string& message) { fatal_.push_back(message); });
    window_->StartUp();
    window_->show();
    // Keys go to the focused widget of the active window, as on a desktop.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void Trigger(const char* name) {
    QAction* item = window_->action(name);
    QVERIFY2(item != nullptr, name);
    item->trigger();
  }

  std::vector<BrowserWindow*> Browsers() const {
    std::vector<BrowserWindow*> shown;
    for (QMdiSubWindow* child : window_->area()->subWindowList())
      if (auto* browser = qobject_cast<BrowserWindow*>(child); browser && !browser->isHidden())
        shown.push_back(browser);
    return shown;
  }

  static std::vector<std::string> Items(QListView* list) {
    std::vector<std::string> items;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
      items.push_back(model->data(model->index(row, 0)).toString().toStdString());
    return items;
  }

  // The Window menu's items for the open windows, after its commands (which
  // have names of their own).
  QList<QAction*> WindowItems() const {
    auto* menu = window_->findChild<QMenu*>("mWindow");
    emit menu->aboutToShow();
    QList<QAction*> windows;
    for (QAction* item : menu->actions())
      if (item->isCheckable() && item->objectName().isEmpty()) windows << item;
    return windows;
  }

  // A key typed into `widget` with the focus. Under the offscreen platform a
  // dialog that closed leaves no window active, so the window is made active.
  static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    widget->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
  }

  // Selects the item `text`.
  static void Select(QListView* list, const std::string& text) {
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (list->model()->data(list->model()->index(row, 0)).toString().toStdString() == text)
        list->setCurrentIndex(list->model()->index(row, 0));
  }

  BrowserWindow* Opened(const std::string& databank) {
    MainBox::pNewWindow("", databank);
    return Browsers().back();
  }

  bool Enabled(const char* name) const { return window_->action(name)->isEnabled(); }

  // Runs `action`; returns the text of the message box that it showed (which
  // the fixture closed), or "" when it showed none.
  QString ClosingMessageBox(const std::function<void()>& action) {
    size_t before = messages_.size();
    action();
    return messages_.size() > before ? messages_.back() : QString();
  }

  std::string BigDatabank(const std::string& path, int entries) {
    std::string content;
    for (int i = 1; i <= entries; ++i)
      content += "Key" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
    Write(path, content);
    return content;
  }

  // Saves the main window as docs/NAME.png where VESK_SCREENSHOTS names a folder.
  void Screenshot(const char* name) {
    const char* folder = std::getenv("VESK_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    window_->resize(900, 560);
    QApplication::processEvents();
    QVERIFY(window_->grab().save(QString(folder) + "/" + name + ".png", "PNG"));
  }

  // Every test begins in a fresh world with a started main window.
  void SetUp() {
    sandbox_.emplace("vesk-test", "C:\\Vesk");
    Write("C:\\FileLoc",
          "Temporary path = C:\\Temp\r\nBank = C:\\Data\\bank\r\nOrders = C:\\Queue\\orders.pof\r\n"
          "relative = bank\r\n");
    Write("C:\\Data\\bank",
          "zeta = 1\r\n  Alpha=   C:\\Data\\other  \r\n = orphan\r\nbeta=2\r\nno equals here\r\n"
          "after = 3\r\n");
    Write("C:\\Data\\other", "Colour = red\r\n");
    Write("C:\\Queue\\orders.pof",
          "--- Entry by CFP Default on 12-01-2026 09:15:02\r\nORDER 1\r\n\r\nITEM = x\r\n"
          "--- Entry by CFP Default on 12-01-2026 09:16:00\r\nORDER 2\r\n");
    fatal_.clear();
    messages_.clear();
    confirm_ = true;
    replies_.clear();
    dialogs_ = 0;
    entry_dialogs_.clear();
    closer_ = new QTimer(this);
    closer_->setInterval(10);
    connect(closer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages_.push_back(box->text());
        if (box->button(QMessageBox::Yes) != nullptr)
          box->button(confirm_ ? QMessageBox::Yes : QMessageBox::No)->click();
        else
          box->accept();
      } else if (auto* ask = qobject_cast<QInputDialog*>(modal)) {
        ++dialogs_;
        ask->setTextValue(replies_.value(0));
        ask->accept();
      } else if (modal != nullptr && modal->objectName() == "AskEntry") {
        entry_dialogs_ << modal->windowTitle() + ": " + modal->findChild<QLabel*>("AskEntryLabel")->text();
        modal->findChild<QLineEdit*>("Key")->setText(replies_.value(0));
        modal->findChild<QLineEdit*>("Value")->setText(replies_.value(1));
        static_cast<QDialog*>(modal)->accept();
      }
    });
    closer_->start();
    Start();
  }

  void TearDown() {
    window_->close();
    window_.reset();
    delete closer_;
    sandbox_.reset();
  }
};
