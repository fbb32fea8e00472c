/*
 * Refuses a key or value that cannot sit on one entry line (a CR or LF in either, or "=" in the
 * key) by raising platform::Error that names the first such character.
 */
#include "databank/private/EntryRules.h"

#include "platform/Error.h"

namespace Data {

namespace {

// The name of the first character of `text` that an entry line cannot hold.
const char* Forbidden(const std::string& text, bool key) {
  for (char c : text) {
    if (c == '\r') return "a carriage return (CR)";
    if (c == '\n') return "a line feed (LF)";
    // Only the key may not hold "=", since a line's first "=" ends its key.
    if (key && c == '=') return "\"=\"";
  }
  return nullptr;
}

}  // namespace

void RequireStorable(const std::string& operation, const std::string& databank, const std::string& key,
                     const std::string& value) {
  // The key is checked first, so when both are faulty the error names the key.
  for (bool is_key : {true, false}) {
    if (const char* character = Forbidden(is_key ? key : value, is_key))
      throw platform::Error(operation, databank,
                            std::string("invalid argument: the ") + (is_key ? "key" : "value") + " holds " +
                                character + ", which no entry line can hold");
  }
}

}  // namespace Data
