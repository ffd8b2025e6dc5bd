// Strict number fields and tokens, converted with from_chars.
#include "input/number_reader.h"

#include <charconv>
#include <climits>
#include <cmath>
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

}  // namespace

bool read_real_token(std::string_view text, double& value, bool bare_exponent) {
  // Rebuild the number in the form from_chars takes, checking every
  // character; short tokens stay on the stack.
  char stack[64];
  std::string heap;
  char* normal = stack;
  if (text.size() + 2 > sizeof stack) {
    heap.resize(text.size() + 2);
    normal = heap.data();
  }
  std::size_t length = 0;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal[length++] = text[i++];
  std::size_t mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    normal[length++] = text[i++];
    ++mantissa_digits;
  }
  if (i < text.size() && text[i] == '.') {
    normal[length++] = text[i++];
    while (i < text.size() && is_digit(text[i])) {
      normal[length++] = text[i++];
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size()) {
    char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (!bare_exponent || (c != '+' && c != '-')) {
      // Without its letter a "2023-05" would read as a number.
      return false;
    }
    normal[length++] = 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal[length++] = text[i++];
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
      normal[length++] = text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0 || i != text.size()) return false;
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
