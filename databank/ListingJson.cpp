#include "databank/ListingJson.h"

#include <cstdio>

#include "platform/Error.h"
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
      // A byte that is no part of valid UTF-8 is a lone low surrogate
      // U+DC80-U+DCFF: no text maps there, so the byte comes back exactly.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c < 0x20 ? c : 0xdc00 + c);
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

void WriteJsonListing(std::ostream& out, std::span<const std::string_view> items) {
  out << "[";
  for (size_t i = 0; i < items.size(); ++i) {
    std::string_view item = items[i];
    size_t equals = item.find(" = ");
    std::string_view key = item.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 3);
    out << (i == 0 ? "\n" : ",\n") << "  {\"key\": " << JsonString(key)
        << ", \"value\": " << JsonString(value) << "}";
  }
  out << (items.empty() ? "]\n" : "\n]\n");
}

namespace {

// The bytes that no entry line can hold in a key or a value, as an import
// names them.
const char* Unstorable(std::string_view text, bool key) {
  for (char c : text) {
    if (c == '\0') return "a NUL byte";
    if (c == '\r') return "a carriage return (CR)";
    if (c == '\n') return "a line feed (LF)";
    if (key && c == '=') return "\"=\"";
  }
  return nullptr;
}

// Reads an import strictly: JSON (RFC 8259) of one array of objects, each
// with the members "key" and "value" once and no other, the key a string and
// the value a string or null. Raises platform::Error naming the line, the
// column and the byte of the first thing it cannot take, and why.
class ImportReader {
 public:
  explicit ImportReader(std::string_view text) : text_(text) {}

  std::vector<ImportedEntry> Entries() {
    std::vector<ImportedEntry> entries;
    Expect('[', "an import is one JSON array of {\"key\": ..., \"value\": ...} objects");
    if (Peek() == ']') {
      ++at_;
    } else {
      for (;;) {
        entries.push_back(Object());
        if (Peek() == ']') {
          ++at_;
          break;
        }
        Expect(',', "\",\" or \"]\" expected after an object");
      }
    }
    if (Peek() != '\0' || at_ < text_.size()) Fail("text after the array's closing \"]\"");
    return entries;
  }

 private:
  ImportedEntry Object() {
    ImportedEntry entry;
    size_t object_at = Here();
    size_t key_at = 0;
    bool key = false, value = false;
    Expect('{', "an object {\"key\": ..., \"value\": ...} expected");
    for (bool first = true; Peek() != '}'; first = false) {
      if (!first) Expect(',', "\",\" or \"}\" expected between members");
      size_t name_at = Here();
      std::string name = String("a member's name in double quotes");
      Expect(':', "\":\" expected after a member's name");
      if (name == "key") {
        if (key) Fail("a second \"key\" in one object", name_at);
        key_at = Here();
        if (Peek() != '"') Fail("a key must be a string");
        entry.key = String("");
        key = true;
      } else if (name == "value") {
        if (value) Fail("a second \"value\" in one object", name_at);
        if (text_.substr(Here(), 4) == "null") {
          at_ += 4;
          entry.removal = true;
        } else if (Peek() == '"') {
          entry.value = String("");
        } else {
          Fail("a value must be a string (or null, which removes the key)");
        }
        value = true;
      } else {
        Fail("an unknown member \"" + name + "\" (an object holds \"key\" and \"value\" only)", name_at);
      }
    }
    ++at_;
    if (!key) Fail("an object without \"key\"", object_at);
    if (!value) Fail("an object without \"value\" (null removes the key)", object_at);
    std::string_view trimmed = platform::TrimmedView(entry.key);
    if (trimmed.empty()) Fail(entry.key.empty() ? "an empty key" : "a key of blanks only", key_at);
    if (const char* bad = Unstorable(entry.key, true))
      Fail(std::string("a key that holds ") + bad + ", which no entry line can hold", key_at);
    if (const char* bad = Unstorable(entry.value, false))
      Fail(std::string("the value of \"") + std::string(trimmed) + "\" holds " + bad +
               ", which no entry line can hold",
           key_at);
    if (!entry.removal && platform::TrimmedView(entry.value).empty())
      Fail("the value of \"" + std::string(trimmed) +
               "\" is empty or blank, which would remove the key: write null to remove it",
           key_at);
    return entry;
  }

  // A JSON string; `expected` says what was to stand here when it is none.
  std::string String(const std::string& expected) {
    Expect('"', expected.empty() ? "a string expected" : expected + " expected");
    std::string text;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_];
      if (static_cast<unsigned char>(c) < 0x20)
        Fail("a control character inside a string (JSON writes it as \\u00XX)");
      ++at_;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= text_.size()) break;
      char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/': text += escape; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': CodePoint(text); break;
        default: Fail("an unknown escape", at_ - 2);
      }
    }
    if (at_ >= text_.size()) Fail("a string without its closing quote");
    ++at_;
    return text;
  }

  unsigned Hex4() {
    if (at_ + 4 > text_.size()) Fail("a short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("a \\u escape that is no hexadecimal number");
    }
    return value;
  }

  // A \u escape (after the "\u"): a lone U+DC80-U+DCFF is the raw byte it
  // stands for; a surrogate pair and every other code point become UTF-8.
  void CodePoint(std::string& text) {
    unsigned point = Hex4();
    if (point >= 0xdc80 && point <= 0xdcff) {
      text += static_cast<char>(point - 0xdc00);
      return;
    }
    if (point >= 0xd800 && point <= 0xdbff && text_.substr(at_, 2) == "\\u") {
      at_ += 2;
      unsigned low = Hex4();
      if (low < 0xdc00 || low > 0xdfff) Fail("a high surrogate without its low one");
      point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
    } else if (point >= 0xd800 && point <= 0xdfff) {
      Fail("a lone surrogate that stands for no byte");
    }
    if (point < 0x80) {
      text += static_cast<char>(point);
    } else if (point < 0x800) {
      text += static_cast<char>(0xc0 | (point >> 6));
      text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
      text += static_cast<char>(0xe0 | (point >> 12));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | (point >> 18));
      text += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
      text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (point & 0x3f));
    }
  }

  // Where the next part begins, past blanks.
  size_t Here() {
    Peek();
    return at_;
  }

  char Peek() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  void Expect(char c, const std::string& what) {
    if (Peek() != c) Fail(what);
    ++at_;
  }

  // `where`: the byte the fault is at (where reading stands, by default).
  [[noreturn]] void Fail(const std::string& what, size_t where = std::string_view::npos) {
    if (where == std::string_view::npos) where = at_;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < where && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw platform::Error("read JSON", "",
                          what + " at line " + std::to_string(line) + ", column " + std::to_string(column) +
                              " (byte " + std::to_string(where + 1) + ")");
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::vector<ImportedEntry> ReadImport(std::string_view text) { return ImportReader(text).Entries(); }

}  // namespace Data
