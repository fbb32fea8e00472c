#include "databank/ListingJson.h"

#include <cstdio>

#include "platform/Text.h"

namespace Data {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t valid = platform::Utf8SequenceLength(text, i);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x80 && valid == 0)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else if (valid > 1) {
      json.append(text, i, valid);
      i += valid - 1;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

void WriteJsonListing(std::ostream& out, const std::vector<std::string_view>& items) {
  out << "[";
  for (size_t i = 0; i < items.size(); ++i) {
    std::string_view item = items[i];
    size_t equals = item.find(" = ");
    std::string_view key = item.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 3);
    out << (i == 0 ? "\n" : ",\n") << "  {\"key\": " << JsonString(key) << ", \"value\": " << JsonString(value)
        << "}";
  }
  out << (items.empty() ? "]\n" : "\n]\n");
}

}  // namespace Data
