/*
 * Parses the leading number of a text and checks that numbers fit the signed 32-bit range, raising
 * platform::Error with the operation's name otherwise.
 */
#include "databank/private/Numbers.h"

#include <cstdint>
#include <limits>

#include "platform/Error.h"
#include "platform/Text.h"

namespace Data {

long LeadingNumber(const std::string& text, const std::string& operation) {
  double value = platform::RoundHalfEven(platform::LeadingDecimal(text));
  // The check runs on the rounded value: 2147483647.4 rounds to 2147483647 and passes.
  RequireThirtyTwoBits(value, platform::Trim(text), operation);
  return static_cast<long>(value);
}

void RequireThirtyTwoBits(double number, const std::string& shown, const std::string& operation) {
  // Both bounds are inclusive.
  if (number > std::numeric_limits<int32_t>::max() || number < std::numeric_limits<int32_t>::min())
    throw platform::Error(operation, "", "overflow: " + shown + " is beyond the 32-bit range");
}

}  // namespace Data
