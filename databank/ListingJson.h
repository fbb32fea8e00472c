#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The data-storage listing as JSON, one encoder for every program that
// writes it (`nuvik list --json`, the explorer's export), so that they agree
// byte for byte on the same entries.
namespace Data {

// A text as a JSON string, quotes included. Valid UTF-8 stays as it is;
// bytes that are not part of valid UTF-8 are taken as Latin-1 and written as
// \u00XX, as are control characters; '"' and '\' are escaped.
std::string JsonString(std::string_view text);

// Writes `items` ("key = value", as the listing forms them; an item without
// " = " is all key) as an array of {"key": ..., "value": ...} objects, one
// to a line, in the order given, and a line end after the array.
void WriteJsonListing(std::ostream& out, const std::vector<std::string_view>& items);

}  // namespace Data
