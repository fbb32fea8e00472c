#pragma once

#include <string>

#include "explorer/WindowSystem.h"

// A browser window: one databank, command-flow file or log shown as a list.
namespace aWindow {

struct Window {
  explorer::BrowserView* view = nullptr;  // none once the window system closed it
  std::string Tag;                        // the path shown, once the list is filled
};

// The window became the active one: its path becomes the active databank.
void Activate(Window& window);
// Double click or Enter on an item: follows a drive path that the item holds.
void Follow(Window& window, const std::string& selected_text);
// Fits both lists to the window's outer size (twips).
void Resize(Window& window, int width, int height);
// The window system closed the window.
void Closed(Window& window);

}  // namespace aWindow
