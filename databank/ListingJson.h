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
// from the text "é" (written as it is), and ReadImport gives back every
// byte exactly.
std::string JsonString(std::string_view text);

// Writes `items` ("key = value", as the listing forms them; an item without
// " = " is all key) as an array of {"key": ..., "value": ...} objects, one
// to a line, in the order given, and a line end after the array.
void WriteJsonListing(std::ostream& out, std::span<const std::string_view> items);

// One object of an import: a key to set to `value`, or to remove.
struct ImportedEntry {
  std::string key;
  std::string value;
  bool removal = false;  // "value": null
};

// The entries of an import, read strictly: JSON of one array of objects as
// WriteJsonListing writes them, each with the members "key" and "value" once
// and no other (blanks between the parts as JSON allows), each string
// decoded back to its bytes. A "value" of null removes the key; that is the
// only removal, so an empty or blank value string is refused. Refused too,
// as the store would refuse them or could not read them back: an empty or
// blank key, a NUL, CR or LF in a key or a value, and "=" in a key. Raises
// platform::Error naming the line, column and byte of the first fault and
// what it is; nothing is returned then.
std::vector<ImportedEntry> ReadImport(std::string_view text);

}  // namespace Data
