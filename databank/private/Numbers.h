#pragma once

#include <string>

namespace Data {

// The decimal number at the start of `text` (blanks before it passed over, a
// sign and a fraction taken), rounded to a whole number, halves to even; 0
// when there is none. Raises on a number beyond the 32-bit range.
long LeadingNumber(const std::string& text, const std::string& operation);

// Raises an overflow error of `operation` for a number beyond the 32-bit
// range; the error shows the number as `shown`.
void RequireThirtyTwoBits(double number, const std::string& shown, const std::string& operation);

}  // namespace Data
