// The fixed-width edits, built on exactly rounded digits. Each field is
// written into a buffer of w characters and appended to the caller's text
// once.
#include "input/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "input/decimal_digits.h"

namespace kalvorin {
namespace {

__extension__ typedef unsigned __int128 Uint128;

// Fields up to this width are built on the stack.
constexpr int kStackField = 400;

void fill(char* at, int count, char c) {
  if (count > 0) std::memset(at, c, static_cast<std::size_t>(count));
}

// Appends the field that `write` builds in a buffer of w characters.
template <typename Write>
void append_field(std::string& out, int w, Write write) {
  if (w <= 0) return;
  if (w <= kStackField) {
    char field[kStackField];
    write(field);
    out.append(field, static_cast<std::size_t>(w));
  } else {
    std::vector<char> field(static_cast<std::size_t>(w));
    write(field.data());
    out.append(field.data(), field.size());
  }
}

// Right-aligns `text` in the field of w characters.
void put_right(char* field, int w, std::string_view text) {
  fill(field, w - static_cast<int>(text.size()), ' ');
  std::memcpy(field + w - static_cast<int>(text.size()), text.data(), text.size());
}

// Writes NaN and the infinities the way the compiler's run-time library
// does; returns false for a finite value.
bool write_non_finite(char* field, double value, int w) {
  if (std::isfinite(value)) return false;
  if (std::isnan(value)) {
    if (w < 3) {
      fill(field, w, '*');
    } else {
      put_right(field, w, "NaN");
    }
    return true;
  }
  if (!std::isinf(value)) return false;
  const bool negative = value < 0;
  const int sign = negative ? 1 : 0;
  if (w >= 8 + sign) {
    put_right(field, w, negative ? "-Infinity" : "Infinity");
  } else if (w >= 3 + sign) {
    put_right(field, w, negative ? "-Inf" : "Inf");
  } else {
    fill(field, w, '*');
  }
  return true;
}

// 10^n as the run-time library forms it: by repeated multiplication (the
// table is built the same way, at compile time, up to the largest finite).
constexpr int kPowers = 309;
constexpr std::array<double, kPowers> kMultipliedPowers = [] {
  std::array<double, kPowers> powers{};
  powers[0] = 1.0;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10.0;
  return powers;
}();

double power_of_ten(int n) {
  const int magnitude = n >= 0 ? n : -n;
  double result;
  if (magnitude < kPowers) {
    result = kMultipliedPowers[static_cast<std::size_t>(magnitude)];
  } else {
    result = 1.0;
    for (int i = 0; i < magnitude; ++i) result *= 10.0;
  }
  return n >= 0 ? result : 1.0 / result;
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
void write_exponent_form(char* field, double value, int w, int d, int exponent_digits, int scale,
                         char letter) {
  if (write_non_finite(field, value, w)) return;
  int count;  // significant digits written
  if (scale > 0) {
    if (d < 0 || scale >= d + 2) return fill(field, w, '*');
    count = d + 1;
  } else {
    if (scale <= -d) return fill(field, w, '*');
    count = d + scale;
  }
  // The digits, the point and an exponent of at least three characters must
  // fit; this also bounds the digit buffer by the field.
  if (count + 4 > w) return fill(field, w, '*');
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  char stack_digits[kStackField + 16];
  std::vector<char> heap_digits;
  char* digits = stack_digits;
  if (count > kStackField) {
    heap_digits.resize(static_cast<std::size_t>(count) + 16);
    digits = heap_digits.data();
  }
  const int rounded_exponent = round_significant(magnitude, count, digits);
  const int exponent = magnitude == 0.0 ? 0 : rounded_exponent - scale;

  char exponent_part[16];
  const int exponent_length = exponent_text(exponent_part, exponent, exponent_digits, letter);
  if (exponent_length == 0) return fill(field, w, '*');

  const int leading_zeros = scale < 0 ? -scale : 0;
  const int mantissa = count + 1 + leading_zeros;  // digits, point, zeros after it
  int length = (negative ? 1 : 0) + mantissa + exponent_length;
  if (length > w) return fill(field, w, '*');
  const bool zero_before_point = scale <= 0 && length < w;
  if (zero_before_point) ++length;

  fill(field, w - length, ' ');
  char* at = field + w - length;
  if (negative) *at++ = '-';
  if (scale > 0) {
    std::memcpy(at, digits, static_cast<std::size_t>(scale));
    at += scale;
    *at++ = '.';
    std::memcpy(at, digits + scale, static_cast<std::size_t>(count - scale));
    at += count - scale;
  } else {
    if (zero_before_point) *at++ = '0';
    *at++ = '.';
    fill(at, leading_zeros, '0');
    at += leading_zeros;
    std::memcpy(at, digits, static_cast<std::size_t>(count));
    at += count;
  }
  std::memcpy(at, exponent_part, static_cast<std::size_t>(exponent_length));
}

// Fixed notation from digits already rounded: the first `integer_digits` of
// `digits` before the point, the rest after it, in w columns. Writes nothing
// and returns false when it does not fit.
bool write_fixed_from_digits(char* field, bool negative, const char* digits, int integer_digits,
                             int decimals, int w) {
  int length = (negative ? 1 : 0) + (integer_digits > 0 ? integer_digits : 1) + 1 + decimals;
  bool zero_before_point = integer_digits == 0;
  if (length > w && zero_before_point && decimals > 0) {
    zero_before_point = false;
    --length;
  }
  if (length > w) return false;
  fill(field, w - length, ' ');
  char* at = field + w - length;
  if (negative) *at++ = '-';
  if (zero_before_point) *at++ = '0';
  std::memcpy(at, digits, static_cast<std::size_t>(integer_digits));
  at += integer_digits;
  *at++ = '.';
  std::memcpy(at, digits + integer_digits, static_cast<std::size_t>(decimals));
  return true;
}

// 10^n for n = 0 to 19 as integers.
constexpr std::array<std::uint64_t, 20> kIntegerPowers = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The magnitude times 10^d rounded exactly in integers (ties to even), for
// a magnitude below 2^53 (zero included) and at most 19 decimals; false
// outside that or when the result needs more than 64 bits, so that the
// general path takes over.
bool scaled_fixed(double magnitude, int d, std::uint64_t& scaled) {
  if (d < 0 || d > 19 || !(magnitude < 0x1p53)) return false;
  if (magnitude == 0.0) {
    scaled = 0;
    return true;
  }
  if (magnitude < 0x1p-60) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased;  // magnitude = mantissa / 2^shift
  const Uint128 product = static_cast<Uint128>(mantissa) * kIntegerPowers[static_cast<std::size_t>(d)];
  Uint128 rounded = product >> shift;
  if (shift > 0) {
    const Uint128 rest = product & ((static_cast<Uint128>(1) << shift) - 1);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  if ((rounded >> 64) != 0) return false;
  scaled = static_cast<std::uint64_t>(rounded);
  return true;
}

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Room the backward fixed text needs before its end: 19 decimals, the
// point, 20 integer digits, a zero and a sign.
constexpr int kFixedRoom = 48;

// scaled / 10^decimals in fixed notation, written backwards so that it
// ends just before `end` (kFixedRoom characters before it are usable).
// Returns its length, or 0 when it does not fit in w columns. The zero
// before the point gives way first when the field is too narrow for it.
int fixed_backward(char* end, std::uint64_t scaled, bool negative, int decimals, int w) {
  char* p = end;
  int i = 0;
  if (scaled == 0) {  // most cells of a sensitivity table
    p -= decimals;
    std::memset(p, '0', static_cast<std::size_t>(decimals));
    i = decimals;
  }
  for (; i + 2 <= decimals; i += 2) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (scaled % 100), 2);
    scaled /= 100;
  }
  if (i < decimals) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  *--p = '.';
  const bool integer_part = scaled != 0;
  for (; scaled >= 10; scaled /= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (scaled % 100), 2);
  }
  if (scaled != 0) *--p = static_cast<char>('0' + scaled);
  int length = static_cast<int>(end - p) + (negative ? 1 : 0);
  if (!integer_part && (length < w || decimals == 0)) {
    *--p = '0';
    ++length;
  }
  if (length > w) return 0;
  if (negative) *--p = '-';
  return length;
}

// Fixed notation done in integers into a field; false when scaled_fixed
// leaves the value to the general path.
bool write_fixed_integer(char* field, double value, int w, int d, bool& fits) {
  std::uint64_t scaled;
  if (!scaled_fixed(std::fabs(value), d, scaled)) return false;
  char text[kFixedRoom];
  const int length = fixed_backward(text + kFixedRoom, scaled, std::signbit(value), d, w);
  fits = length > 0;
  if (fits) {
    fill(field, w - length, ' ');
    std::memcpy(field + w - length, text + kFixedRoom - length, static_cast<std::size_t>(length));
  }
  return true;
}

// The general fixed notation: digits from to_chars.
bool write_fixed_general(char* field, double value, int w, int d) {
  const std::size_t size = static_cast<std::size_t>(w) + static_cast<std::size_t>(d) + 320;
  std::vector<char> heap;
  char stack[2 * kStackField];
  char* buffer = stack;
  if (size > sizeof stack) {
    heap.resize(size);
    buffer = heap.data();
  }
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
    std::memmove(buffer + integer_digits, buffer + integer_digits + 1, static_cast<std::size_t>(d));
  }
  return write_fixed_from_digits(field, std::signbit(value), digits, integer_digits, d, w);
}

// Fw.d into its field; false (and asterisks) when it does not fit.
bool write_F(char* field, double value, int w, int d) {
  if (write_non_finite(field, value, w)) return true;
  bool fits = false;
  if (d < 0 || w < 1) {
    fits = false;
  } else if (write_fixed_integer(field, value, w, d, fits)) {
    // done in integers
  } else {
    // A magnitude of 10^(w+1) or more cannot fit; below that the integer
    // part has at most w + 2 digits, which bounds the buffer.
    fits = !(w <= 300 && std::fabs(value) >= power_of_ten(w + 1)) &&
           write_fixed_general(field, value, w, d);
  }
  if (!fits) fill(field, w, '*');
  return fits;
}

// The decimals of the fixed form of Gw.d, or -1 for the exponent form.
int g_fixed_decimals(double magnitude, int d) {
  // The run-time library chooses between the forms by comparing the
  // magnitude with the rounding boundaries 10^(s-1) (1 - 0.5 / 10^d)
  // computed in double precision; a magnitude equal to a computed boundary
  // counts as above it. Doing the same keeps every digit as it writes it.
  const double scale_d = power_of_ten(d);
  const double boundary_factor = 1.0 - 0.5 / scale_d;
  if (magnitude == 0.0) return d - 1;
  if (magnitude < 0.1 * boundary_factor || 0.5 >= scale_d - magnitude) return -1;
  // The boundaries rise with mid, so the search below ends on the one mid
  // with boundary(mid - 1) <= magnitude < boundary(mid). The decade of the
  // magnitude mostly names it at once.
  const int binary_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;
  int guess = ((binary_exponent * 78913) >> 18) + 2;  // floor(log10 2^e) + 2
  if (guess >= 0 && guess <= d + 1 && magnitude >= power_of_ten(guess - 1) * boundary_factor) ++guess;
  if (guess >= 1 && guess <= d + 1 && power_of_ten(guess - 2) * boundary_factor <= magnitude &&
      magnitude < power_of_ten(guess - 1) * boundary_factor) {
    return d + 1 - guess;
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
  return d + 1 - mid;
}

void write_G(char* field, double value, int w, int d, int scale) {
  if (write_non_finite(field, value, w)) return;
  if (d < 1) return fill(field, w, '*');
  constexpr int kTrailingBlanks = 4;
  const int decimals = g_fixed_decimals(std::fabs(value), d);
  if (decimals < 0) return write_exponent_form(field, value, w, d, 0, scale, 'E');
  if (w <= kTrailingBlanks || !write_F(field, value, w - kTrailingBlanks, decimals)) {
    return fill(field, w, '*');
  }
  fill(field + w - kTrailingBlanks, kTrailingBlanks, ' ');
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
  append_field(out, w, [&](char* field) { write_F(field, value, w, d); });
}

std::string edit_F(double value, int w, int d) {
  std::string out;
  append_F(out, value, w, d);
  return out;
}

void append_E(std::string& out, double value, int w, int d, int exponent_digits, int scale) {
  append_field(out, w, [&](char* field) {
    write_exponent_form(field, value, w, d, exponent_digits, scale, 'E');
  });
}

std::string edit_E(double value, int w, int d, int exponent_digits, int scale) {
  std::string out;
  append_E(out, value, w, d, exponent_digits, scale);
  return out;
}

void append_D(std::string& out, double value, int w, int d, int scale) {
  append_field(out, w,
               [&](char* field) { write_exponent_form(field, value, w, d, 0, scale, 'D'); });
}

std::string edit_D(double value, int w, int d, int scale) {
  std::string out;
  append_D(out, value, w, d, scale);
  return out;
}

void append_ES(std::string& out, double value, int w, int d) {
  append_field(out, w, [&](char* field) { write_exponent_form(field, value, w, d, 0, 1, 'E'); });
}

std::string edit_ES(double value, int w, int d) {
  std::string out;
  append_ES(out, value, w, d);
  return out;
}

void append_G(std::string& out, double value, int w, int d, int scale) {
  // The common case, a fixed form in integers in a field of moderate width,
  // is built in one stack block: blanks first, the text backwards before
  // the four trailing blanks, one append.
  constexpr int kTrailingBlanks = 4;
  constexpr int kFastWidth = 64;
  std::uint64_t scaled;
  int decimals;
  if (w > kTrailingBlanks && w - kTrailingBlanks <= kFastWidth && d >= 1 &&
      std::isfinite(value) && (decimals = g_fixed_decimals(std::fabs(value), d)) >= 0 &&
      scaled_fixed(std::fabs(value), decimals, scaled)) {
    char block[kFastWidth + kFixedRoom + kTrailingBlanks];
    std::memset(block, ' ', sizeof block);
    char* end = block + kFastWidth + kFixedRoom;
    const int fixed_width = w - kTrailingBlanks;
    if (fixed_backward(end, scaled, std::signbit(value), decimals, fixed_width) == 0) {
      std::memset(end - fixed_width, '*', static_cast<std::size_t>(w));
    }
    out.append(end - fixed_width, static_cast<std::size_t>(w));
    return;
  }
  append_field(out, w, [&](char* field) { write_G(field, value, w, d, scale); });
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
  if (value == 0.0) {  // the commonest value of a sensitivity table
    out.append(std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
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
