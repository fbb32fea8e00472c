#pragma once

#include <string>
#include <string_view>

// Text rules shared by every module: blanks are the space character only,
// letter case is folded for ASCII letters only (the system code page is taken
// as the bytes themselves).
namespace platform {

std::string Trim(std::string_view text);
// The same, as a view of `text`: for loops over many lines.
std::string_view TrimmedView(std::string_view text);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
// The ASCII capital letters made small; every other byte as it is (the
// letter case that the store ignores in keys).
inline char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// `text` with a CR put before every LF that has none, so that every line
// ends in CR LF; `added`, when given, receives how many were put in.
std::string WithCrLfLineEnds(std::string_view text, long* added = nullptr);

// The case-insensitive order of sorted lists: bytes compared with ASCII
// letters folded to lower case; texts equal so are ordered by their raw bytes.
bool CaseInsensitiveLess(std::string_view a, std::string_view b);
struct CaseInsensitiveOrder {
  bool operator()(std::string_view a, std::string_view b) const { return CaseInsensitiveLess(a, b); }
};

// The offset of the first byte of `text` that is not part of valid UTF-8
// (overlong forms, surrogates and code points above U+10FFFF are invalid),
// or std::string_view::npos when the whole text is valid.
size_t InvalidUtf8Offset(std::string_view text);
// The length of the valid UTF-8 sequence that starts at byte `i`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i);

// Rounding to the nearest whole number, ties to the even neighbour.
double RoundHalfEven(double value);

// The decimal number at the start of `text`, as the family reads numbers out
// of texts: blanks before it passed over, an optional sign, digits and an
// optional "." fraction; 0 when the text does not begin with a number.
double LeadingDecimal(std::string_view text);

// The exact decimal expansion of a finite double, e.g. "0.12890625".
std::string ExactDecimal(double value);
// The exact decimal digits after the point of a fraction in (0, 1), the
// same as ExactDecimal gives, found without a long formatting where it can.
std::string ExactFractionDigits(float fraction);

// The fraction of the single-precision seconds counter as a log line shows it:
// at most seven significant digits (ties to even), trailing zeros dropped, no
// zero before the point, never exponent form; empty on a whole second.
std::string FractionText(float seconds_since_midnight);

}  // namespace platform
