#pragma once

#include <string>
#include <vector>

#include "databank/Data.h"

// What a window says when its file changed outside and it listed it again.
namespace explorer {

// "Changed outside: "Size": "1" → "5"; "New" added: "x"; "Old" removed",
// the first few changes and how many more; "" for none.
std::string ChangesText(const std::vector<Data::EntryChange>& changes);

// For a listing too long to compare entry by entry.
constexpr char kChangedUncounted[] = "Changed outside: the file is listed again.";

}  // namespace explorer
