// The edits of a data-storage window. They go through the store, so its
// rules hold (padding in place, swap files, caches, log lines), and the window
// lists the databank again to show the result.
#include <functional>

#include "databank/Data.h"
#include "explorer/Entries.h"
#include "explorer/MainBox.h"
#include "explorer/aWindow.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace aWindow {

namespace {

bool Editable(const Window& window) {
  return window.view != nullptr && window.format == "DSP" && !window.Tag.empty() && !window.listing;
}

// Runs the store's write; a failure is shown, and the window is listed anew
// whatever came of it, as the file may have changed all the same.
void WriteThenRefresh(Window& window, const std::string& what, const std::function<void()>& write) {
  try {
    write();
  } catch (const platform::Error& error) {
    MainBox::State().screen->ShowMessage("VESK", what + " failed: " + error.what());
  }
  Refresh(window);
}

bool Listed(const Window& window, const std::string& key) {
  for (long row = 0; row < window.view->SortedCount(); ++row)
    if (platform::EqualsIgnoringCase(explorer::SplitItem(window.view->SortedItem(row)).key, key)) return true;
  return false;
}

}  // namespace

void SetValue(Window& window, const std::string& item) {
  if (!Editable(window) || item.empty()) return;
  Data::Entry entry = explorer::SplitItem(item);
  std::string value = entry.value;
  if (!MainBox::State().screen->AskText("Set value", "Value of \"" + entry.key + "\" in " + window.Tag + ":",
                                        value))
    return;
  WriteThenRefresh(window, "Set value", [&] { Data::Set(window.Tag, entry.key, value); });
}

void AddEntry(Window& window) {
  if (!Editable(window)) return;
  explorer::WindowSystem& screen = *MainBox::State().screen;
  std::string key, value;
  if (!screen.AskEntry("Add entry to " + window.Tag, key, value)) return;
  key = platform::Trim(key);
  if (key.empty() || key.find('=') != std::string::npos || platform::Trim(value).empty()) {
    screen.ShowMessage("VESK", "An entry needs a key without \"=\" and a value. Nothing was changed.");
    return;
  }
  if (Listed(window, key)) {
    screen.ShowMessage("VESK", window.Tag + " has an entry \"" + key +
                                   "\" already; Set value changes it. Nothing was changed.");
    return;
  }
  WriteThenRefresh(window, "Add entry", [&] { Data::Set(window.Tag, key, value); });
}

void RemoveEntry(Window& window, const std::string& item) {
  if (!Editable(window) || item.empty()) return;
  std::string key = explorer::SplitItem(item).key;
  if (!MainBox::State().screen->Confirm("Remove entry", "Remove \"" + key + "\" from " + window.Tag + "?"))
    return;
  WriteThenRefresh(window, "Remove entry", [&] { Data::RemoveEntry(window.Tag, key); });
}

}  // namespace aWindow
