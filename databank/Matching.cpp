/*
 * Case-insensitive containment test and a leading-number parser that rounds and rejects values
 * outside the signed 32-bit range.
 */
#include "databank/Matching.h"

#include <cstdint>
#include <limits>

#include "platform/Error.h"
#include "platform/Text.h"

namespace Data {

bool Occurs(const std::string& text, const std::string& part) {
  // Empty text never matches, even when `part` is empty.
  return !text.empty() && platform::ContainsIgnoringCase(text, part);
}

long LeadingNumber(const std::string& text, const std::string& operation) {
  // Rounded half to even before the range check, so 2.5 gives 2 and 3.5 gives 4.
  double value = platform::RoundHalfEven(platform::LeadingDecimal(text));
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    throw platform::Error(operation, "", "overflow: " + platform::Trim(text) + " is beyond the 32-bit range");
  return static_cast<long>(value);
}

}  // namespace Data
