/*
 * Builds the one-line note that tells what changed outside: each of the first five changes shown
 * as added, removed, or old value → new value, then how many more.
 */
#include "explorer/OutsideChanges.h"

namespace explorer {

std::string ChangesText(const std::vector<Data::EntryChange>& changes) {
  if (changes.empty()) return "";
  constexpr size_t kNamed = 5;
  std::string text = "Changed outside:";
  for (size_t i = 0; i < changes.size() && i < kNamed; ++i) {
    const Data::EntryChange& change = changes[i];
    text += (i == 0 ? " \"" : "; \"") + change.key + "\"";
    if (change.before.empty())
      text += " added: \"" + change.after + "\"";
    else if (change.after.empty())
      text += " removed";
    else
      text += ": \"" + change.before + "\" → \"" + change.after + "\"";
  }
  // With 7 changes, five are named and the text ends "; and 2 more".
  if (changes.size() > kNamed) text += "; and " + std::to_string(changes.size() - kNamed) + " more";
  return text;
}

}  // namespace explorer
