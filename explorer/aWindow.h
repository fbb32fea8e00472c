#pragma once

#include <optional>
#include <string>

#include "explorer/WindowSystem.h"
#include "platform/Files.h"

// A browser window: one databank, command-flow file or log shown as a list.
namespace aWindow {

struct Window {
  explorer::BrowserView* view = nullptr;  // none once the window system closed it
  std::string Tag;                        // the path shown, once the list is filled
  std::string format;                     // "DSP", "CFP" or "Log" once the view is chosen
  bool listing = false;                   // its list is being filled
  std::string listing_path;               // the path being listed, while it lists
  std::optional<platform::Stamp> listed;  // the file's stamp when its list was last filled
};

// What the window shows, in words: "a data-storage listing", "a command-flow
// queue", "a log".
std::string KindOf(const Window& window);

// The window became the active one: its path becomes the active databank.
void Activate(Window& window);
// Double click or Enter on an item: follows a drive path that the item holds.
void Follow(Window& window, const std::string& selected_text);
// Fits both lists to the window's outer size (twips).
void Resize(Window& window, int width, int height);
// The window system closed the window.
void Closed(Window& window);

// Lists the window's file again in the same window; nothing while it lists.
void Refresh(Window& window);
// Refresh, when the file differs from the one last listed.
void RefreshIfChanged(Window& window);

// The edits of a data-storage window, through the store's Set and
// RemoveEntry; each lists the databank again afterwards. `item` is the
// selected "key = value".
void SetValue(Window& window, const std::string& item);
void AddEntry(Window& window);
void RemoveEntry(Window& window, const std::string& item);

}  // namespace aWindow
