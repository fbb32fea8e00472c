#include "platform/Text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The eight bytes at `p` as one word, with the ASCII capitals among them made
// small as LowerChar makes them, all eight at once: a byte's low seven bits
// plus 0x80 - 'A' reach its high bit from 'A' on, plus 0x80 - 'Z' - 1 past
// 'Z', and neither sum carries into the next byte.
uint64_t LowerWord(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  uint64_t seven = word & ~kHigh;
  uint64_t from_a = seven + kOnes * (0x80 - 'A');
  uint64_t past_z = seven + kOnes * (0x80 - 'Z' - 1);
  uint64_t capitals = from_a & ~past_z & ~word & kHigh;
  return word | (capitals >> 2);
}

}  // namespace

std::string_view TrimmedView(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Trim(std::string_view text) { return std::string(TrimmedView(text)); }

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string WithCrLfLineEnds(std::string_view text, long* added) {
  std::string result;
  result.reserve(text.size());
  long count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      result += '\r';
      ++count;
    }
    result += text[i];
  }
  if (added != nullptr) *added = count;
  return result;
}

bool CaseInsensitiveLess(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  // Sorting compares texts that mostly share a long beginning: eight bytes
  // a step up to the first that differ once folded.
  for (; i + 8 <= common; i += 8) {
    uint64_t la = LowerWord(a.data() + i);
    uint64_t lb = LowerWord(b.data() + i);
    if (la == lb) continue;
    if constexpr (std::endian::native == std::endian::big) return la < lb;
    int shift = __builtin_ctzll(la ^ lb) & ~7;
    return static_cast<unsigned char>(la >> shift) < static_cast<unsigned char>(lb >> shift);
  }
  for (; i < common; ++i) {
    auto la = static_cast<unsigned char>(LowerChar(a[i]));
    auto lb = static_cast<unsigned char>(LowerChar(b[i]));
    if (la != lb) return la < lb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

size_t Utf8SequenceLength(std::string_view text, size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // The second byte's range narrows for the leads that could start an
  // overlong form, a surrogate or a code point beyond U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  for (size_t k = 1; k < length; ++k) {
    auto byte = static_cast<unsigned char>(text[i + k]);
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

size_t InvalidUtf8Offset(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

double RoundHalfEven(double value) { return std::nearbyint(value); }

double LeadingDecimal(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  size_t start = i;
  if (text[i] == '-' || text[i] == '+') ++i;
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  bool whole_digits = i > digits;
  if (i < text.size() && text[i] == '.') {
    size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (!whole_digits && i == fraction) return 0;
  } else if (!whole_digits) {
    return 0;
  }
  return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

std::string ExactDecimal(double value) {
  // A double's decimal expansion ends within 1074 places; glibc prints it exactly.
  std::vector<char> buffer(1500);
  std::snprintf(buffer.data(), buffer.size(), "%.1100f", value);
  std::string text = buffer.data();
  size_t last = text.find_last_not_of('0');
  if (text[last] == '.') --last;
  return text.substr(0, last + 1);
}

// A float
// is M / 2^k with a 24-bit M, that is M * 5^k / 10^k: for the fractions of
// the time of day k is small and the product fits in 128 bits, which spares
// a long formatting.
std::string ExactFractionDigits(float fraction) {
  int exponent = 0;
  float mantissa = std::frexp(fraction, &exponent);
  auto whole = static_cast<uint64_t>(std::ldexp(mantissa, 24));
  int k = 24 - exponent;
  while (k > 0 && whole % 2 == 0) {
    whole /= 2;
    --k;
  }
  if (k > 44) {
    std::string exact = ExactDecimal(fraction);  // "0.ddd..."
    return exact.substr(exact.find('.') + 1);
  }
  unsigned __int128 product = whole;
  for (int i = 0; i < k; ++i) product *= 5;
  std::string digits(static_cast<size_t>(k), '0');
  for (int i = k - 1; i >= 0 && product > 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + static_cast<int>(product % 10));
    product /= 10;
  }
  return digits;
}

std::string FractionText(float seconds_since_midnight) {
  float whole = std::floor(seconds_since_midnight);
  if (seconds_since_midnight == whole) return "";
  float fraction = seconds_since_midnight - whole;
  std::string digits = ExactFractionDigits(fraction);
  size_t first_significant = digits.find_first_not_of('0');
  size_t keep = first_significant + 7;
  if (digits.size() > keep) {
    // Round the digits after `keep` to nearest, ties to even.
    std::string rest = digits.substr(keep);
    bool above_half =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    bool tie = rest[0] == '5' && !above_half;
    digits.resize(keep);
    bool round_up = above_half || (tie && (digits.back() - '0') % 2 == 1);
    if (round_up) {
      size_t i = digits.size();
      while (i > 0) {
        --i;
        if (digits[i] == '9') {
          digits[i] = '0';
        } else {
          ++digits[i];
          break;
        }
      }
      // A carry out of the first place cannot occur: the fraction is below 1
      // and seven significant digits of it stay below 1 after rounding, except
      // for .99999995 and above, which single precision cannot hold.
    }
  }
  size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos) return "";
  std::string text = ".";
  text.append(digits, 0, last + 1);
  return text;
}

}  // namespace platform
