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

// How the databank stands against the items that its window listed
// ("key = value", as listed). Its entries are its lines that hold "=" after a
// key that is not empty, each as the listing shows it; blank lines do not
// count; every other line is one that no item shows.
struct ListingCheck {
  enum class Kind {
    kAsListed,            // the same entries as the items, as many times each
    kUnlistedLine,        // a line that no item shows (`line`)
    kChangedSinceListed,  // an item that the databank no longer holds (`line`)
  };
  Kind kind = Kind::kAsListed;
  std::string line;
};

// Compares the databank (a missing file holds nothing) with `items`. An item
// that the databank no longer holds is told first: it proves that the file
// changed since it was listed, while an unlisted line may also be one that
// the listing stopped before.
ListingCheck CheckAgainstListing(const std::string& path, const std::vector<std::string>& items);

// Replaces the databank by `items`, each followed by CR LF, only when it holds
// exactly what they show (CheckAgainstListing, under the writers' lock, so
// that no other writer of the system changes it in between); otherwise
// nothing is written and the check says why. The replacement is the store's:
// readers and a crash see the old content or the new.
ListingCheck ReSaveSorted(const std::string& path, const std::vector<std::string>& items);

}  // namespace explorer
