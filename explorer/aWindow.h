#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explorer/LineChanges.h"
#include "explorer/WindowSystem.h"
#include "platform/Files.h"

// A browser window: one databank, command-flow file or log shown as a list.
namespace aWindow {

// One edit of a window's databank, as Undo and Redo replay it: the key's
// value before and after ("": absent), trimmed as the store keeps values.
struct EditStep {
  std::string key;
  std::string before;
  std::string after;
  // The lines the edit took out and put in, when the file was known to hold
  // the whole text the edit left: Undo and Redo then restore the lines
  // exactly, in their places, on that very text.
  std::optional<explorer::LineChanges> lines;
};

struct Window : std::enable_shared_from_this<Window> {
  explorer::BrowserView* view = nullptr;  // none once the window system closed it
  std::string Tag;                        // the path shown, once the list is filled
  std::string format;                     // "DSP", "CFP" or "Log" once the view is chosen
  bool listing = false;                   // its list is being filled
  std::string listing_path;               // the path being listed, while it lists
  std::optional<platform::Stamp> listed;  // the file's stamp when its list was last filled
  std::vector<EditStep> undo;             // the window's edits, the last one last
  std::vector<EditStep> redo;             // the edits undone since the last new one
  std::weak_ptr<Window> followed_from;    // the window this one was opened from by Follow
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

// The edits of a data-storage window, through the store's compare-and-set
// (SetIf, RemoveEntryIf): each goes through only when the file still holds
// what the window showed for the entry, else the user is told; each lists
// the databank again afterwards. `item` is the selected "key = value". An
// empty value asks before it removes the entry.
void SetValue(Window& window, const std::string& item);
void AddEntry(Window& window);
void RemoveEntry(Window& window, const std::string& item);
// Sets the entries of the lines "key = value" (or "key=value") of `text`,
// as copied from a window: each an edit of its own, as F2 (a key listed)
// or Insert (one that is not) makes it, asked about and undone alike.
void Paste(Window& window, const std::string& text);
// Undoes the window's last edit, or redoes the last one undone, as a
// compare-and-set against what that edit left: refused, with a message, when
// the entry changed since (and dropped from the list then).
void Undo(Window& window);
void Redo(Window& window);

}  // namespace aWindow
