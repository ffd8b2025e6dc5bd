#include "input/number_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kalvorin {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without blanks; false when it holds a character that no number has.
std::string squeeze(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field)
    if (c != ' ') out.push_back(c);
  return out;
}

}  // namespace

bool read_real_field(std::string_view field, double& value) {
  std::string text = squeeze(field);
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  // Rebuild the number in the form strtod takes, checking every character.
  std::string normal;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') normal.push_back(text[i++]);
  std::size_t mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    normal.push_back(text[i++]);
    ++mantissa_digits;
  }
  if (i < text.size() && text[i] == '.') {
    normal.push_back(text[i++]);
    while (i < text.size() && is_digit(text[i])) {
      normal.push_back(text[i++]);
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size()) {
    char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    normal.push_back('e');
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal.push_back(text[i++]);
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
      normal.push_back(text[i++]);
      ++exponent_digits;
    }
    if (exponent_digits == 0 || i != text.size()) return false;
  }
  errno = 0;
  double result = std::strtod(normal.c_str(), nullptr);
  if (std::isinf(result)) return false;
  value = result;
  return true;
}

bool read_integer_field(std::string_view field, int& value) {
  std::string text = squeeze(field);
  if (text.empty()) {
    value = 0;
    return true;
  }
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT_MAX || signed_value < INT_MIN) return false;
  value = static_cast<int>(signed_value);
  return true;
}

}  // namespace kalvorin
