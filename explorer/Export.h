#pragma once

#include <string>
#include <vector>

// What a browser window hands on of its items: the copies to the clipboard
// and the exported files. Items are "key = value" as the listing formed them
// (bytes, as the file held them).
namespace explorer {

enum class ExportFormat {
  kDatabank,  // "key = value" lines ending in CR LF: the store reads it back to the same entries
  kJson,      // as `nuvik list --json` prints the same items, byte for byte
  kCsv,       // a "key,value" header, then one record a line (CR LF), quoted where needed
};

// The text of an export of `items`, in their order.
std::string ExportText(const std::vector<std::string>& items, ExportFormat format);

// One CSV field: as it is, or in double quotes (each quote doubled) when it
// holds a comma, a double quote, a CR or an LF.
std::string CsvField(const std::string& text);

// Writes the export of `items` to the file at the host path `host_path` (as
// a file dialog names it) in one step: a new file beside it, synced, then
// renamed over it; never through anything planted at the new file's name.
// Raises platform::Error when the file cannot be written.
void Export(const std::vector<std::string>& items, ExportFormat format, const std::string& host_path);

// What "Copy path" copies: the databank's path, and with an entry selected a
// line end and the entry's key ("C:\Data\bank\nColour").
std::string PathText(const std::string& path, const std::string& selected_item);

// Texts for the clipboard, one a line (joined by LF, none after the last).
std::string Lines(const std::vector<std::string>& texts);

}  // namespace explorer
