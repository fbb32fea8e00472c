#pragma once

#include <string>

namespace Data {

// Raises platform::Error, naming `operation`, the databank and the character,
// for a key or value that no entry line can hold: a CR or LF in either would
// end the line and start another entry, and an "=" in the key would move the
// line's split, so that the key could never be read back.
void RequireStorable(const std::string& operation, const std::string& databank, const std::string& key,
                     const std::string& value);

}  // namespace Data
