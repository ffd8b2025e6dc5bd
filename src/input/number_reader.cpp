// Strict number fields and tokens, converted with from_chars.
#include "input/number_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kalvorin {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without blanks.
std::string squeeze(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field)
    if (c != ' ') out.push_back(c);
  return out;
}

// Converts a token already checked to be [sign]digits[.digits][e[sign]digits].
bool convert(const char* begin, const char* end, double& value) {
  if (begin < end && *begin == '+') ++begin;  // from_chars takes no plus sign
  double result = 0.0;
  auto [ptr, ec] = std::from_chars(begin, end, result);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as the nearest double, as strtod gives it; overflow
    // does not read.
    result = std::strtod(std::string(begin, end).c_str(), nullptr);
    if (std::isinf(result)) return false;
  } else if (ec != std::errc() || ptr != end) {
    return false;
  }
  value = result;
  return true;
}

// The digits of a number as one integer, exact while there are no more
// than 19 of them (so no test per digit), and the power of ten of its last
// digit.
struct DecimalDigits {
  static constexpr std::size_t kExactDigits = 19;  // 10^19 - 1 < 2^64
  // Wraps when inexact, and is then not used.
  std::uint64_t mantissa = 0;
  bool exact = true;
  int scale = 0;

  void take(unsigned digit) { mantissa = mantissa * 10 + digit; }
};

// The value of C as a decimal digit, or more than 9 when it is none.
unsigned digit_value(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Exponents are read no further than this: any larger one overflows or
// underflows whatever the digits.
constexpr int kExponentCap = 100000;

// The value of DIGITS times ten to the power EXPONENT when one exact integer
// and one exact power of ten give it in a single correctly rounded
// multiplication or division (a mantissa up to 2^53, a power up to 10^22):
// the same double as from_chars, without its cost. False otherwise.
bool fast_path_value(const DecimalDigits& digits, int exponent, bool negative, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kLargest = 22;
  if (!digits.exact || digits.mantissa > (std::uint64_t{1} << 53)) return false;
  const int power = digits.scale + exponent;
  if (power < -kLargest || power > kLargest) return false;
  // Signed: the mantissa fits, and the conversion is one instruction.
  double result = static_cast<double>(static_cast<std::int64_t>(digits.mantissa));
  result = power < 0 ? result / kPowers[-power] : result * kPowers[power];
  value = negative ? -result : result;
  return true;
}

// Two to the power K, for K within the normal exponents.
double power_of_two(int k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// X as a double, correctly rounded: its top 64 bits converted, with the bits
// below them kept as a sticky bit (which lies far below the rounding
// position), then scaled exactly. Cheaper than the library's conversion of
// 128-bit integers.
__extension__ using Wide = unsigned __int128;

double wide_to_double(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high == 0) return static_cast<double>(static_cast<std::uint64_t>(x));
  const int shift = 64 - std::countl_zero(high);
  auto top = static_cast<std::uint64_t>(x >> shift);
  if (static_cast<std::uint64_t>(x) << (64 - shift) != 0) top |= 1;
  return static_cast<double>(top) * power_of_two(shift);
}

// The same for mantissas above 2^53 (up to 19 digits, as the round-trip
// texts of up to 17 digits are): the exact product with a power of five
// (below 2^52 up to 5^22) fits 128 bits, and a quotient by one is taken to
// more than 64 bits with its remainder kept as a sticky bit, so that the one
// rounding to a double is the correct one. Powers of two are then exact.
bool wide_path_value(const DecimalDigits& digits, int exponent, bool negative, double& value) {
  // Five to the powers 0 to 22.
  static constexpr auto kFives = [] {
    std::array<std::uint64_t, 23> fives{};
    fives[0] = 1;
    for (std::size_t k = 1; k < fives.size(); ++k) fives[k] = fives[k - 1] * 5;
    return fives;
  }();
  constexpr int kLargest = 22;
  if (!digits.exact || digits.mantissa == 0) return false;
  const int power = digits.scale + exponent;
  if (power < -kLargest || power > kLargest) return false;
  double result = 0.0;
  if (power >= 0) {
    result = wide_to_double(static_cast<Wide>(digits.mantissa) * kFives[power]) *
             power_of_two(power);
  } else {
    // The mantissa shifted to its top bit makes the quotient at least 2^75:
    // its lowest bit lies far below the rounding position.
    const int shift = std::countl_zero(digits.mantissa);
    const Wide numerator = static_cast<Wide>(digits.mantissa << shift) << 64;
    const std::uint64_t divisor = kFives[-power];
    Wide quotient = numerator / divisor;
    if (quotient * divisor != numerator) quotient |= 1;
    result = wide_to_double(quotient) * power_of_two(power - 64 - shift);
  }
  value = negative ? -result : result;
  return true;
}

}  // namespace

bool read_real_token(std::string_view text, double& value, bool bare_exponent) {
  // One pass checks every character and gathers the significant digits; most
  // numbers then convert exactly without from_chars (fast_path_value).
  const std::size_t n = text.size();
  std::size_t i = 0;
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t sign_end = i;
  DecimalDigits digits;
  for (unsigned d; i < n && (d = digit_value(text[i])) <= 9; ++i) digits.take(d);
  const std::size_t integer_end = i;
  if (i < n && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    for (unsigned d; i < n && (d = digit_value(text[i])) <= 9; ++i) digits.take(d);
    digits.scale = -static_cast<int>(i - fraction_start);
  }
  const std::size_t mantissa_end = i;
  const std::size_t digit_count = mantissa_end - sign_end - (mantissa_end > integer_end ? 1 : 0);
  digits.exact = digit_count <= DecimalDigits::kExactDigits;
  if (integer_end == sign_end && mantissa_end - integer_end <= 1) return false;  // no digit
  std::size_t exponent_start = n;  // of its sign or first digit
  int exponent = 0;
  if (i < n) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (!bare_exponent || (c != '+' && c != '-')) {
      // Without its letter a "2023-05" would read as a number.
      return false;
    }
    exponent_start = i;
    const bool exponent_negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_digits = i;
    for (; i < n && is_digit(text[i]); ++i)
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    if (i == exponent_digits || i != n) return false;
    if (exponent_negative) exponent = -exponent;
  }
  if (fast_path_value(digits, exponent, negative, value)) return true;
  if (wide_path_value(digits, exponent, negative, value)) return true;

  // Rebuild the number in the form from_chars takes; short tokens stay on
  // the stack.
  char stack[64];
  std::string heap;
  char* normal = stack;
  if (n + 2 > sizeof stack) {
    heap.resize(n + 2);
    normal = heap.data();
  }
  std::size_t length = 0;
  for (std::size_t k = 0; k < mantissa_end; ++k) normal[length++] = text[k];
  if (exponent_start < n) {
    normal[length++] = 'e';
    for (std::size_t k = exponent_start; k < n; ++k) normal[length++] = text[k];
  }
  return convert(normal, normal + length, value);
}

bool read_real_field(std::string_view field, double& value) {
  std::string text = squeeze(field);
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  return read_real_token(text, value);
}

bool read_integer_token(std::string_view text, long long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  unsigned long long magnitude = 0;
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1
                                            : static_cast<unsigned long long>(LLONG_MAX);
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return true;
}

bool read_integer_field(std::string_view field, long long& value) {
  std::string text = squeeze(field);
  if (text.empty()) {
    value = 0;
    return true;
  }
  return read_integer_token(text, value);
}

bool read_integer_field(std::string_view field, int& value) {
  long long wide = 0;
  if (!read_integer_field(field, wide) || wide > INT_MAX || wide < INT_MIN) return false;
  value = static_cast<int>(wide);
  return true;
}

}  // namespace kalvorin
