#pragma once

#include <functional>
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
  // The items of a list; during a listing, those listed so far.
  virtual long SortedCount() const = 0;
  // Item `index` of the sorted list shown, in its order.
  virtual std::string SortedItem(long index) const = 0;
  // Whether SortedItem(index) is a later line of a key that an earlier line
  // holds: the store reads that earlier line, and this one counts for nothing.
  virtual bool SortedItemShadowed(long index) const = 0;
  virtual long PlainCount() const = 0;
  virtual void SetListSize(int width, int height) = 0;
  // Empties both lists at once.
  virtual void Clear() = 0;
  // The lists are filled again: they show what they hold until that listing
  // ends, then its items, and the view brings back its selected item and
  // scroll position.
  virtual void Relist() = 0;
  // A listing runs: `lines` of the file's `total` lines are listed.
  virtual void Progress(long lines, long total) = 0;
  // The listing ended; `note` says what the user should know of it ("" when
  // nothing): an early stop and its reason, odd line ends.
  virtual void ListingEnded(const std::string& note) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // A new browser window inside the main window, not yet shown, that reports
  // its activation, resizing, follow actions and closing on `window`.
  virtual BrowserView* CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) = 0;
  virtual void SetMainCaption(const std::string& caption) = 0;
  // The menus and the status bar show the explorer's state anew (Load as,
  // Advanced, the databank that the advanced commands act on).
  virtual void MenusChanged() = 0;
  virtual void ProcessPendingEvents() = 0;
  // A passing note in the main window's status bar.
  virtual void ShowStatus(const std::string& text) = 0;
  // A modal message with an OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // Modal questions; each returns false when the user cancelled it. `text`,
  // `key` and `value` come in as the suggested answers. An answer that
  // `refusal` refuses (it returns why; "" accepts) is told, and the question
  // stays open with what the user typed.
  using Refusal = std::function<std::string(const std::string& answer)>;
  virtual bool AskText(const std::string& title, const std::string& label, std::string& text,
                       const Refusal& refusal = {}) = 0;
  // `label` says what the entry is for (which databank), above the fields.
  virtual bool AskEntry(const std::string& title, const std::string& label, std::string& key,
                        std::string& value) = 0;
  virtual bool Confirm(const std::string& title, const std::string& text) = 0;
};

}  // namespace explorer
