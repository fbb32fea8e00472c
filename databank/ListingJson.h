#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "databank/Data.h"

// The data-storage listing as JSON, one encoder for every program that
// writes it (`nuvik list --json`, the explorer's export), so that they agree
// byte for byte on the same entries.
namespace Data {

// A text as a JSON string, quotes included. Valid UTF-8 stays as it is;
// control characters are written \u00XX, '"' and '\' are escaped, and each
// byte that is no part of valid UTF-8 is written as the lone surrogate
// \uDC80-\uDCFF (U+DC00 plus the byte), as Python's "surrogateescape" has
// it: no text uses those code points, so the byte 0xE9 (\udce9) stays apart
// from the text "é" (written as it is), and ReadJsonListing gives back every
// byte exactly.
std::string JsonString(std::string_view text);

// Writes `items` ("key = value", as the listing forms them; an item without
// " = " is all key) as an array of {"key": ..., "value": ...} objects, one
// to a line, in the order given, and a line end after the array.
void WriteJsonListing(std::ostream& out, std::span<const std::string_view> items);

// The entries of a JSON listing as WriteJsonListing writes it (blanks
// between its parts as they come; members other than "key" and "value"
// passed over), each string decoded back to its bytes. Raises
// platform::Error naming the byte where the text is not such a listing.
std::vector<Entry> ReadJsonListing(std::string_view text);

}  // namespace Data
