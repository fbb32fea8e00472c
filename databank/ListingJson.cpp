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

// Reads the JSON of WriteJsonListing (any blanks between its parts): an
// array of objects whose members are strings. Raises platform::Error naming
// the place of what it cannot read.
class ListingReader {
 public:
  explicit ListingReader(std::string_view text) : text_(text) {}

  std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    Expect('[');
    if (Peek() == ']') {
      ++at_;
    } else {
      for (;;) {
        entries.push_back(Object());
        if (Peek() == ']') {
          ++at_;
          break;
        }
        Expect(',');
      }
    }
    if (Peek() != '\0') Fail("text after the array");
    return entries;
  }

 private:
  Entry Object() {
    Entry entry;
    bool key = false, value = false;
    Expect('{');
    while (Peek() != '}') {
      if (key || value) Expect(',');
      std::string name = String();
      Expect(':');
      std::string text = String();
      if (name == "key") entry.key = std::move(text), key = true;
      if (name == "value") entry.value = std::move(text), value = true;
    }
    ++at_;
    if (!key) Fail("an object without \"key\"");
    return entry;
  }

  std::string String() {
    Expect('"');
    std::string text;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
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
        default: Fail("an unknown escape");
      }
    }
    Expect('"');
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

  char Peek() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("\"") + c + "\" expected");
    ++at_;
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw platform::Error("read JSON", "", what + " at byte " + std::to_string(at_ + 1));
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::vector<Entry> ReadJsonListing(std::string_view text) { return ListingReader(text).Entries(); }

}  // namespace Data
