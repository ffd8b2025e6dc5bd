// Rounded decimal digits of doubles, taken from to_chars.
#include "input/decimal_digits.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace kalvorin {
namespace {

// Digit counts up to this use a buffer on the stack.
constexpr int kStackDigits = 400;

// Parses the exponent that to_chars writes after 'e'.
int parse_exponent(const char* begin, const char* end) {
  int value = 0;
  bool negative = false;
  const char* p = begin;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  for (; p < end; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

}  // namespace

int round_significant(double magnitude, int count, char* digits) {
  if (magnitude == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(count));
    return 0;
  }
  // to_chars writes "d.ddde+xx" (or "de+xx" for one digit) in place; the
  // point is then closed up so that the digits run on.
  const auto result = std::to_chars(digits, digits + count + 16, magnitude,
                                    std::chars_format::scientific, count - 1);
  const char* exponent = digits + (count > 1 ? count + 1 : 1);
  if (count > 1) std::memmove(digits + 1, digits + 2, static_cast<std::size_t>(count - 1));
  return parse_exponent(exponent + 1, result.ptr) + 1;
}

void round_significant(double magnitude, int count, RoundedDigits& out) {
  if (count <= kStackDigits) {
    char buffer[kStackDigits + 16];
    out.exponent = round_significant(magnitude, count, buffer);
    out.digits.assign(buffer, static_cast<std::size_t>(count));
    return;
  }
  std::vector<char> buffer(static_cast<std::size_t>(count) + 16);
  out.exponent = round_significant(magnitude, count, buffer.data());
  out.digits.assign(buffer.data(), static_cast<std::size_t>(count));
}

int scientific_exponent16(double magnitude) {
  if (magnitude == 0.0) return 0;
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
  const char* e = buffer;
  while (e < result.ptr && *e != 'e') ++e;
  return parse_exponent(e + 1, result.ptr);
}

}  // namespace kalvorin
