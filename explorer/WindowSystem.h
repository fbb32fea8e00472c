#pragma once

#include <memory>
#include <string>

namespace aWindow {
struct Window;
}

// What the explorer's windows need of the window system. The logic in
// MainBox.cpp and aWindow.cpp speaks only to these; the Qt classes implement
// them, and tests may implement them too.
namespace explorer {

// One browser window as the window system shows it, with its two lists:
// SortedListBox (kept in the case-insensitive order) and ListBox (kept in the
// order added). Sizes are in twips, 15 to a pixel.
class BrowserView {
 public:
  virtual ~BrowserView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetMinimized(bool minimized) = 0;
  // Shows the window and makes it the active one; the window system reports
  // the activation at once.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void ShowSortedList() = 0;  // SortedListBox shown, ListBox hidden
  virtual void ShowPlainList() = 0;   // ListBox shown, SortedListBox hidden
  virtual void AddSortedItem(const std::string& text) = 0;
  virtual void AddPlainItem(const std::string& text) = 0;
  virtual long SortedCount() const = 0;
  virtual std::string SortedItem(long index) const = 0;
  virtual long PlainCount() const = 0;
  virtual void SetListSize(int width, int height) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // A new browser window inside the main window, not yet shown, that reports
  // its activation, resizing, follow actions and closing on `window`.
  virtual BrowserView* CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) = 0;
  virtual void SetMainCaption(const std::string& caption) = 0;
  // The menus show the explorer's state anew (Load as, Advanced).
  virtual void MenusChanged() = 0;
  virtual void ProcessPendingEvents() = 0;
  // A modal message with an OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
};

}  // namespace explorer
