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

// Writes `items`, each followed by CR LF, beside the databank and replaces
// the databank with it in one step: a failure leaves the old content whole.
void WriteSorted(const std::string& path, const std::vector<std::string>& items);

}  // namespace explorer
