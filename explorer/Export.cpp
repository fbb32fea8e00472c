/*
 * Turns listing items into the text of an export or of a clipboard copy. ExportText builds one of
 * three formats, using SplitItem and CsvField for CSV and the shared JSON listing writer for JSON,
 * and Export hands that text to platform::ReplaceHostFile. PathText and Lines build the clipboard
 * texts.
 */
#include "explorer/Export.h"

#include <sstream>
#include <string_view>

#include "databank/ListingJson.h"
#include "explorer/Entries.h"
#include "platform/Rewrite.h"

namespace explorer {

std::string CsvField(const std::string& text) {
  // Example: a,b becomes "a,b", and say "hi" becomes "say ""hi""" with each quote doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ExportText(const std::vector<std::string>& items, ExportFormat format) {
  std::string text;
  switch (format) {
    case ExportFormat::kDatabank:
      // The listing formed each item as the store reads a line back: the
      // key and value trimmed, around " = ".
      for (const std::string& item : items) text += item + "\r\n";
      break;
    case ExportFormat::kJson: {
      // The views point into `items`, which lives through the write.
      std::vector<std::string_view> views(items.begin(), items.end());
      std::ostringstream out;
      Data::WriteJsonListing(out, views);
      text = out.str();
      break;
    }
    case ExportFormat::kCsv:
      text = "key,value\r\n";
      for (const std::string& item : items) {
        Data::Entry entry = SplitItem(item);
        // An item without " = " gives an empty value field: "Colour" becomes "Colour,".
        text += CsvField(entry.key) + "," + CsvField(entry.value) + "\r\n";
      }
      break;
  }
  return text;
}

void Export(const std::vector<std::string>& items, ExportFormat format, const std::string& host_path) {
  platform::ReplaceHostFile(host_path, ExportText(items, format));
}

std::string PathText(const std::string& path, const std::string& selected_item) {
  if (selected_item.empty()) return path;
  // Only the key of the selected item goes on the second line, not its value.
  return path + "\n" + SplitItem(selected_item).key;
}

std::string Lines(const std::vector<std::string>& texts) {
  std::string joined;
  // No LF before the first text: {"a", "b"} gives "a\nb", and no texts give "".
  for (size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : "\n") + texts[i];
  return joined;
}

}  // namespace explorer
