#include "input/number_reader.h"

#include <cerrno>
#include <charconv>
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
  // The number is rebuilt, every character checked, in the form that
  // from_chars takes; model output files hold hundreds of thousands of
  // numbers, so short fields are rebuilt on the stack.
  char stack[64];
  std::string heap;
  char* normal = stack;
  if (field.size() + 2 > sizeof stack) {
    heap.resize(field.size() + 2);
    normal = heap.data();
  }
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t size = field.size();
  auto skip_blanks = [&] {
    while (i < size && field[i] == ' ') ++i;
  };
  skip_blanks();
  if (i == size) {
    value = 0.0;
    return true;
  }
  if (field[i] == '+' || field[i] == '-') {
    if (field[i] == '-') normal[n++] = '-';
    ++i;
  }
  std::size_t mantissa_digits = 0;
  bool point = false;
  for (; i < size; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (is_digit(c)) {
      normal[n++] = c;
      ++mantissa_digits;
    } else if (c == '.' && !point) {
      normal[n++] = c;
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < size) {
    char c = field[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    normal[n++] = 'e';
    skip_blanks();
    if (i < size && (field[i] == '+' || field[i] == '-')) {
      if (field[i] == '-') normal[n++] = '-';
      ++i;
    }
    std::size_t exponent_digits = 0;
    for (; i < size; ++i) {
      if (field[i] == ' ') continue;
      if (!is_digit(field[i])) return false;
      normal[n++] = field[i];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  double result = 0.0;
  auto [end, error] = std::from_chars(normal, normal + n, result);
  if (error != std::errc() || end != normal + n) {
    // Out of range: an overflow is no number, an underflow reads as strtod
    // rounds it.
    normal[n] = '\0';
    result = std::strtod(normal, nullptr);
    if (std::isinf(result)) return false;
  }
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
