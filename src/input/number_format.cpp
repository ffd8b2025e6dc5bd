// The fixed-width edits, built on exactly rounded digits from to_chars.
#include "input/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "input/decimal_digits.h"

namespace kalvorin {
namespace {

// Fields up to this width are built on the stack.
constexpr int kStackField = 400;

void append_stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

void append_blanks(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

// Writes NaN and the infinities the way the compiler's run-time library
// does; returns false for a finite value.
bool append_non_finite(std::string& out, double value, int w) {
  if (std::isnan(value)) {
    if (w < 3) {
      append_stars(out, w);
    } else {
      append_blanks(out, w - 3);
      out.append("NaN");
    }
    return true;
  }
  if (!std::isinf(value)) return false;
  const bool negative = value < 0;
  const int sign = negative ? 1 : 0;
  if (w >= 8 + sign) {
    append_blanks(out, w - 8 - sign);
    out.append(negative ? "-Infinity" : "Infinity");
  } else if (w >= 3 + sign) {
    append_blanks(out, w - 3 - sign);
    out.append(negative ? "-Inf" : "Inf");
  } else {
    append_stars(out, w);
  }
  return true;
}

// 10^n as the run-time library forms it: by repeated multiplication.
double power_of_ten(int n) {
  double result = 1.0;
  for (int i = 0; i < (n >= 0 ? n : -n); ++i) result *= 10.0;
  return n >= 0 ? result : 1.0 / result;
}

// Scratch digits reused between calls, so that no edit allocates.
RoundedDigits& scratch_digits() {
  static thread_local RoundedDigits digits;
  return digits;
}

// The exponent part after the mantissa: letter, sign and digits. Returns its
// length, or 0 when the exponent does not fit the requested digits.
int exponent_text(char* text, int exponent, int exponent_digits, char letter) {
  const int magnitude = std::abs(exponent);
  int length = 0;
  int digits;
  if (exponent_digits <= 0) {
    if (magnitude <= 99) {
      text[length++] = letter;
      digits = 2;
    } else if (magnitude <= 999) {
      digits = 3;  // the letter gives way to the third digit
    } else {
      return 0;
    }
  } else {
    digits = exponent_digits;
    int needed = 1;
    for (int rest = magnitude / 10; rest > 0; rest /= 10) ++needed;
    if (needed > digits || digits > 9) return 0;
    text[length++] = letter;
  }
  text[length++] = exponent < 0 ? '-' : '+';
  int rest = magnitude;
  for (int i = digits - 1; i >= 0; --i) {
    text[length + i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return length + digits;
}

// The E, D and ES edits: scale factor `scale` as kP.
void append_exponent_form(std::string& out, double value, int w, int d, int exponent_digits,
                          int scale, char letter) {
  if (append_non_finite(out, value, w)) return;
  int count;  // significant digits written
  if (scale > 0) {
    if (d < 0 || scale >= d + 2) return append_stars(out, w);
    count = d + 1;
  } else {
    if (scale <= -d) return append_stars(out, w);
    count = d + scale;
  }
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  RoundedDigits& rounded = scratch_digits();
  round_significant(magnitude, count, rounded);
  const int exponent = magnitude == 0.0 ? 0 : rounded.exponent - scale;

  char exponent_part[16];
  const int exponent_length = exponent_text(exponent_part, exponent, exponent_digits, letter);
  if (exponent_length == 0) return append_stars(out, w);

  const int leading_zeros = scale < 0 ? -scale : 0;
  const int mantissa = count + 1 + leading_zeros;  // digits, point, zeros after it
  int length = (negative ? 1 : 0) + mantissa + exponent_length;
  if (length > w) return append_stars(out, w);
  const bool zero_before_point = scale <= 0 && length < w;
  if (zero_before_point) ++length;

  append_blanks(out, w - length);
  if (negative) out.push_back('-');
  const char* digits = rounded.digits.data();
  if (scale > 0) {
    out.append(digits, static_cast<std::size_t>(scale));
    out.push_back('.');
    out.append(digits + scale, static_cast<std::size_t>(count - scale));
  } else {
    if (zero_before_point) out.push_back('0');
    out.push_back('.');
    out.append(static_cast<std::size_t>(leading_zeros), '0');
    out.append(digits, static_cast<std::size_t>(count));
  }
  out.append(exponent_part, static_cast<std::size_t>(exponent_length));
}

// Fixed notation from digits already rounded: the first `integer_digits` of
// `digits` before the point, the rest after it, in w columns. Appends
// nothing and returns false when it does not fit.
bool append_fixed_from_digits(std::string& out, bool negative, const char* digits,
                              int integer_digits, int decimals, int w) {
  int length = (negative ? 1 : 0) + (integer_digits > 0 ? integer_digits : 1) + 1 + decimals;
  bool zero_before_point = integer_digits == 0;
  if (length > w && zero_before_point && decimals > 0) {
    zero_before_point = false;
    --length;
  }
  if (length > w) return false;
  append_blanks(out, w - length);
  if (negative) out.push_back('-');
  if (zero_before_point) out.push_back('0');
  out.append(digits, static_cast<std::size_t>(integer_digits));
  out.push_back('.');
  out.append(digits + integer_digits, static_cast<std::size_t>(decimals));
  return true;
}

void append_fixed(std::string& out, double value, int w, int d, char* buffer, std::size_t size) {
  const bool negative = std::signbit(value);
  auto result = std::to_chars(buffer, buffer + size, std::fabs(value), std::chars_format::fixed, d);
  // to_chars gives "ddd.ddd", or "ddd" with no decimals.
  int integer_digits =
      d > 0 ? static_cast<int>(result.ptr - buffer) - d - 1 : static_cast<int>(result.ptr - buffer);
  const char* digits = buffer;
  if (integer_digits == 1 && buffer[0] == '0') integer_digits = 0;
  if (integer_digits == 0) {
    digits = buffer + 2;  // past "0."
  } else if (d > 0) {
    // Close the gap of the point so that the digits run on.
    for (int i = integer_digits; i < integer_digits + d; ++i) buffer[i] = buffer[i + 1];
  }
  if (!append_fixed_from_digits(out, negative, digits, integer_digits, d, w)) {
    append_stars(out, w);
  }
}

}  // namespace

void append_I(std::string& out, long long value, int w) { append_I(out, value, w, 1); }

std::string edit_I(long long value, int w) {
  std::string out;
  append_I(out, value, w);
  return out;
}

void append_I(std::string& out, long long value, int w, int m) {
  char digits[24];
  // The magnitude's digits, without the sign: the zeros go between the two.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
  int length = static_cast<int>(result.ptr - digits);
  if (value == 0 && m == 0) length = 0;
  int zeros = m > length ? m - length : 0;
  int sign = value < 0 ? 1 : 0;
  int width = sign + zeros + length;
  if (width > w) {
    out.append(static_cast<std::size_t>(w), '*');
    return;
  }
  out.append(static_cast<std::size_t>(w - width), ' ');
  if (sign) out.push_back('-');
  out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, static_cast<std::size_t>(length));
}

std::string edit_I(long long value, int w, int m) {
  std::string out;
  append_I(out, value, w, m);
  return out;
}

void append_F(std::string& out, double value, int w, int d) {
  if (append_non_finite(out, value, w)) return;
  if (d < 0 || w < 1) return append_stars(out, w);
  // A magnitude of 10^(w+1) or more cannot fit; below that the integer part
  // has at most w + 2 digits, which bounds the buffer.
  static const std::vector<double> powers = [] {
    std::vector<double> table(302);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::pow(10.0, static_cast<int>(i));
    return table;
  }();
  if (w <= 300 && std::fabs(value) >= powers[static_cast<std::size_t>(w) + 1]) {
    return append_stars(out, w);
  }
  const std::size_t size = static_cast<std::size_t>(w) + static_cast<std::size_t>(d) + 320;
  if (size <= 2 * kStackField) {
    char buffer[2 * kStackField];
    append_fixed(out, value, w, d, buffer, size);
  } else {
    std::vector<char> buffer(size);
    append_fixed(out, value, w, d, buffer.data(), size);
  }
}

std::string edit_F(double value, int w, int d) {
  std::string out;
  append_F(out, value, w, d);
  return out;
}

void append_E(std::string& out, double value, int w, int d, int exponent_digits, int scale) {
  append_exponent_form(out, value, w, d, exponent_digits, scale, 'E');
}

std::string edit_E(double value, int w, int d, int exponent_digits, int scale) {
  std::string out;
  append_E(out, value, w, d, exponent_digits, scale);
  return out;
}

void append_D(std::string& out, double value, int w, int d, int scale) {
  append_exponent_form(out, value, w, d, 0, scale, 'D');
}

std::string edit_D(double value, int w, int d, int scale) {
  std::string out;
  append_D(out, value, w, d, scale);
  return out;
}

void append_ES(std::string& out, double value, int w, int d) {
  append_exponent_form(out, value, w, d, 0, 1, 'E');
}

std::string edit_ES(double value, int w, int d) {
  std::string out;
  append_ES(out, value, w, d);
  return out;
}

void append_G(std::string& out, double value, int w, int d, int scale) {
  if (append_non_finite(out, value, w)) return;
  if (d < 1) return append_stars(out, w);
  constexpr int kTrailingBlanks = 4;
  const double magnitude = std::fabs(value);
  // The run-time library chooses between the forms by comparing the
  // magnitude with the rounding boundaries 10^(s-1) (1 - 0.5 / 10^d)
  // computed in double precision; a magnitude equal to a computed boundary
  // counts as above it. Doing the same keeps every digit as it writes it.
  const double scale_d = power_of_ten(d);
  const double boundary_factor = 1.0 - 0.5 / scale_d;
  if (magnitude > 0.0 && (magnitude < 0.1 * boundary_factor || 0.5 >= scale_d - magnitude)) {
    return append_exponent_form(out, value, w, d, 0, scale, 'E');
  }
  int mid = 0;
  int low = 0;
  int high = d + 1;
  int lower = 0;
  int upper = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    const double boundary = power_of_ten(mid - 1) * boundary_factor;
    if (magnitude < boundary) {
      upper = mid;
      if (upper == lower + 1) break;
      high = mid - 1;
    } else if (magnitude > boundary) {
      lower = mid;
      if (upper == lower + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  const int decimals = magnitude == 0.0 ? d - 1 : d + 1 - mid;
  const std::size_t start = out.size();
  append_F(out, value, w - kTrailingBlanks, decimals);
  if (w <= kTrailingBlanks || out.back() == '*') {
    out.resize(start);
    return append_stars(out, w);
  }
  append_blanks(out, kTrailingBlanks);
}

std::string edit_G(double value, int w, int d, int scale) {
  std::string out;
  append_G(out, value, w, d, scale);
  return out;
}

namespace {

// Returns false for a finite value.
bool append_non_finite_word(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value < 0 ? "-Inf" : "Inf");
  } else {
    return false;
  }
  return true;
}

}  // namespace

void append_shortest(std::string& out, double value) {
  if (append_non_finite_word(out, value)) return;
  char buffer[40];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.find('.') != std::string_view::npos) {
    out.append(text);
    return;
  }
  // A point before the exponent, or at the end: "1e+20" becomes "1.0e+20".
  const std::size_t exponent = text.find('e');
  const std::size_t mantissa = exponent == std::string_view::npos ? text.size() : exponent;
  out.append(text.substr(0, mantissa));
  out.append(".0");
  out.append(text.substr(mantissa));
}

void append_significant(std::string& out, double value, int digits) {
  if (append_non_finite_word(out, value)) return;
  char buffer[40];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                  std::clamp(digits, 1, 17))
                        .ptr;
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace kalvorin
