#pragma once

#include <QString>
#include <string>
#include <string_view>

// What the find field of a browser window asks of the items: that they
// contain its text without regard to letter case, as the list shows them
// (explorer::ToQt). A text of ASCII characters is looked for in the bytes
// themselves, which is many times faster than decoding every item; any
// other text, and the rare item that only Unicode case folding could match
// against an ASCII text, goes the way of QString.
namespace explorer {

class FindText {
 public:
  FindText() = default;
  explicit FindText(const QString& text);

  bool Empty() const { return text_.isEmpty(); }
  const QString& Text() const { return text_; }
  // Whether `item` contains the text.
  bool In(std::string_view item) const;
  // Whether the key or the value of "key = value" contains it (never a
  // match across the " = " between them).
  bool InEntry(std::string_view item) const;

 private:
  // Whether `item` can be searched byte by byte.
  bool Bytewise(std::string_view item) const;
  // Where the ASCII text stands in `text` from `from` on, or npos.
  size_t InAscii(std::string_view text, size_t from) const;

  QString text_;
  bool ascii_ = false;
  std::string folded_;                 // the ASCII text, lower case
  bool beyond_ascii_ = false;          // holds a character that folds to none of ASCII
  bool letters_ = false;               // holds ASCII letters
  bool folds_from_non_ascii_ = false;  // holds k or s: KELVIN SIGN and LONG S fold to them
};

}  // namespace explorer
