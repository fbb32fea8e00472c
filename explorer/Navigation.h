#pragma once

#include <string>

class BrowserWindow;
class QWidget;

// The Qt side of going to databanks and entries (explorer/GoTo.h).
namespace explorer {

// The "Go to" dialog: a field that completes the names of the root databank.
// True when the user confirmed it; `text` is what they typed.
bool AskGoTo(QWidget* parent, std::string& text);

// Selects the entry `item` ("key = value") of a window just opened, else its
// first entry whose key is `key` (letter case aside), and scrolls to it; the
// list takes the focus. False when the window lists no such entry.
bool SelectEntry(BrowserWindow& browser, const std::string& key, const std::string& item = "");

// Opens `databank` as MainBox::pNewWindow does (a name of the root databank,
// a path, a host path as NameToOpen takes it, or "FileLoc") and selects the entry as SelectEntry does when
// `key` is not empty. The window opened, or nullptr when none opened.
BrowserWindow* OpenWithEntry(const std::string& databank, const std::string& key,
                             const std::string& item = "");

}  // namespace explorer
