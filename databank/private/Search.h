#pragma once

#include <string>

namespace Data {

// Whether `part` occurs in `text`, letter case aside, as the searches and the
// serial lists test values and keys. An empty text holds nothing, not even
// the empty part.
bool Occurs(const std::string& text, const std::string& part);

}  // namespace Data
