#pragma once

#include <string>
#include <vector>

// The rules of "ReSave sorted" that keep it from harming a databank.
namespace explorer {

// Whether a browser window's caption names the databank `path`: the text
// before its " | " is the path (letter case aside), or it is the root
// databank's window "FileLoc | DSP" and the path is C:\FileLoc. A caption that
// merely contains the path (C:\Data\bank in "C:\Data\bank2 | DSP") does not.
bool CaptionNames(const std::string& caption, const std::string& path);

// The first line of the databank that `items` ("key = value", as listed) do
// not hold, apart from blank lines; "" when every line is listed.
std::string UnlistedLine(const std::string& path, const std::vector<std::string>& items);

// Replaces the databank by `items`, each followed by CR LF, unless it holds
// a line that they do not (UnlistedLine, checked under the writers' lock, so
// no other writer of the system slips a line in between); returns that
// line, or "" when the databank was written. The replacement is the store's:
// readers and a crash see the old content or the new.
std::string ReSaveSorted(const std::string& path, const std::vector<std::string>& items);

}  // namespace explorer
