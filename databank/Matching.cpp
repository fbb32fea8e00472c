#include "databank/Matching.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/Error.h"
#include "platform/Text.h"

namespace Data {

bool Occurs(const std::string& text, const std::string& part) {
  return !text.empty() && platform::ContainsIgnoringCase(text, part);
}

long LeadingNumber(const std::string& text, const std::string& operation) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  size_t start = i;
  if (text[i] == '-' || text[i] == '+') ++i;
  size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  bool whole_digits = i > digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t fraction = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (!whole_digits && i == fraction) return 0;
  } else if (!whole_digits) {
    return 0;
  }
  std::string number = text.substr(start, i - start);
  double value = platform::RoundHalfEven(std::strtod(number.c_str(), nullptr));
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    throw platform::Error(operation, "", "overflow: " + number + " is beyond the 32-bit range");
  return static_cast<long>(value);
}

}  // namespace Data
