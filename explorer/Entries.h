#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databank/Data.h"

namespace explorer {

// The key and value of a data-storage item "key = value" as the listing
// formed it (a key holds no "="); an item without " = " is all key.
Data::Entry SplitItem(const std::string& item);
// The same, as views of `item`.
std::string_view ItemKey(std::string_view item);
std::string_view ItemValue(std::string_view item);

// The drive path that `text` holds, from the letter before its first ":\" to
// the end ("C:\Data\bank" in "Bank = C:\Data\bank"), or "" when it holds
// none: what following an entry opens.
std::string DrivePathIn(const std::string& text);

// The entries of the lines of `text` (LF or CR LF apart) that hold a key, "="
// and a value, each trimmed, in their order: what a paste sets. Other lines
// are passed over.
std::vector<Data::Entry> PastedEntries(const std::string& text);

}  // namespace explorer
