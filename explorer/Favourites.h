#pragma once

#include <string>
#include <vector>

// The user's favourite databanks: a serial list under "Favourite" in the
// databank "VESK Favourites" of the program folder, which nuvik reads and
// edits as any other.
namespace explorer {

constexpr char kFavouritesDatabank[] = "VESK Favourites";

// The favourites in the order they were added.
std::vector<std::string> Favourites();
// Adds `path` at the end; false, and nothing written, when it is one already
// (letter case aside).
bool AddFavourite(const std::string& path);

}  // namespace explorer
