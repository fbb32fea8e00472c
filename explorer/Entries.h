#pragma once

#include <string>

#include "databank/Data.h"

namespace explorer {

// The key and value of a data-storage item "key = value" as the listing
// formed it (a key holds no "="); an item without " = " is all key.
Data::Entry SplitItem(const std::string& item);

}  // namespace explorer
