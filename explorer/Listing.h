#pragma once

#include <string>

#include "explorer/aWindow.h"

// Filling a browser window's list from its file, for an opening and for a
// refresh alike.
namespace aWindow {

// The caption while the list of a view is filled: "Loading data... " and so on.
std::string LoadingCaption(const std::string& format);

// Fills the list of `window.format` from `path`, which a command-flow view
// turns into the full path of the file. The view learns the progress and, at
// the end, what stopped the listing early.
void FillList(Window& window, std::string& path);

}  // namespace aWindow
