// Rounded decimal digits of doubles, taken from to_chars.
#include "input/decimal_digits.h"

#include <charconv>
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

void fill_from_scientific(const char* text, const char* end, int count, RoundedDigits& out) {
  out.digits.clear();
  const char* p = text;
  while (p < end && *p != 'e') {
    if (*p != '.') out.digits.push_back(*p);
    ++p;
  }
  out.exponent = parse_exponent(p + 1, end) + 1;
  out.digits.resize(static_cast<std::size_t>(count), '0');
}

}  // namespace

void round_significant(double magnitude, int count, RoundedDigits& out) {
  if (magnitude == 0.0) {
    out.digits.assign(static_cast<std::size_t>(count), '0');
    out.exponent = 0;
    return;
  }
  if (count <= kStackDigits) {
    char buffer[kStackDigits + 16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, count - 1);
    fill_from_scientific(buffer, result.ptr, count, out);
    return;
  }
  std::vector<char> buffer(static_cast<std::size_t>(count) + 16);
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                              std::chars_format::scientific, count - 1);
  fill_from_scientific(buffer.data(), result.ptr, count, out);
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
