#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explorer/WindowSystem.h"
#include "explorer/aWindow.h"

// Going to a databank by name or path, to an entry in it, and back to the
// window that a window was followed from. Apart from the window system's
// toolkit: the selection itself is the Qt side's (Navigation.h).
namespace explorer {

// What an opening came to: whether MainBox::pNewWindow showed the file (in
// a window, or by handing it to its program), and the window that shows it,
// if one does.
struct Opened {
  bool shown = false;
  std::shared_ptr<aWindow::Window> window;
};

// Opens `databank` as MainBox::pNewWindow does (a name looked up in
// `source`, or a path), which tells the user why when nothing opens.
Opened OpenWindow(const std::string& source, const std::string& databank);

// The names of the root databank C:\FileLoc, letter case as written there,
// each once, sorted; "FileLoc" itself among them.
std::vector<std::string> RootNames();

// What to open for a name or path the user gave (Go to, --open): a host path
// (it begins with "/", "./" or "../") in its drive form (cli/PathArguments.h);
// any other text as it is. A drive letter without its "\" ("C:Datasettings")
// is noted in the status bar. Nothing, and a message that says why, when a
// host path has no drive form.
std::optional<std::string> NameToOpen(const std::string& given);

// Opens what the user typed: a path (a text that holds ":\", or a host path)
// or a name of the root databank (letter case aside; the window's caption
// shows it as the root databank writes it). pNewWindow tells the user of a
// name that the root databank does not hold or of a file that is not there.
// A window shown goes on the recent list, as a followed path does.
Opened GoTo(const std::string& typed);
// Puts the path of the window that an opening showed on the recent list.
void RememberOpened(const Opened& opened);

// The row of the sorted list of `view` that shows `item` ("key = value"),
// else the first whose key equals `key` (letter case aside), else -1.
long EntryRow(const BrowserView& view, const std::string& key, const std::string& item = "");

// Back: activates the window that the active window was followed from.
// False, and a note in the status bar, when there is none, or when it was
// closed since.
bool Back();
// Forward: activates the window that Back left last, while it is open.
bool Forward();

}  // namespace explorer
