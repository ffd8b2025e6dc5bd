// Rounded decimal digits of doubles, taken from to_chars.
#include "input/decimal_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

__extension__ typedef unsigned __int128 Uint128;

// Powers of 5 and 10 that fit in 64 bits.
constexpr int kMaxScale = 27;
constexpr int kMaxIntegerDigits = 17;
template <std::uint64_t kBase, std::size_t kCount>
constexpr std::array<std::uint64_t, kCount> integer_powers() {
  std::array<std::uint64_t, kCount> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= kBase;
  }
  return powers;
}
constexpr auto kPowersOf5 = integer_powers<5, kMaxScale + 1>();
constexpr auto kPowersOf10 = integer_powers<10, kMaxIntegerDigits + 2>();

// 10^n within an ulp or so, for guessing a decade (the guess is checked).
double near_power_of_ten(int n) {
  constexpr int kLowest = -330;
  constexpr int kHighest = 310;
  // A constant built once, on first use: the compiler cannot evaluate
  // std::pow at compile time for the subnormal powers, and a table built
  // before main could be read by another file's start-up first.
  static const std::array<double, kHighest - kLowest + 1> kPowers = [] {
    std::array<double, kHighest - kLowest + 1> powers{};
    for (int i = kLowest; i <= kHighest; ++i) {
      powers[static_cast<std::size_t>(i - kLowest)] = std::pow(10.0, i);
    }
    return powers;
  }();
  return kPowers[static_cast<std::size_t>(std::clamp(n, kLowest, kHighest) - kLowest)];
}

// mantissa x 2^exponent2 x 10^scale rounded to the nearest integer (ties to
// even), exactly; false when the operands leave 128 bits.
bool scaled_integer(std::uint64_t mantissa, int exponent2, int scale, std::uint64_t& out) {
  if (scale < -kMaxScale || scale > kMaxScale) return false;
  // 10^scale = 5^scale x 2^scale: the power of 5 multiplies or divides, the
  // power of 2 shifts.
  const int shift = exponent2 + scale;
  Uint128 rounded;
  if (scale >= 0) {
    const Uint128 product = static_cast<Uint128>(mantissa) * kPowersOf5[static_cast<std::size_t>(scale)];
    if (shift >= 0) {
      if (shift > 8) return false;  // far beyond the 64 bits of any result
      rounded = product << shift;
    } else {
      if (-shift > 127) return false;
      const int right = -shift;
      rounded = product >> right;
      const Uint128 rest = product & ((static_cast<Uint128>(1) << right) - 1);
      const Uint128 half = static_cast<Uint128>(1) << (right - 1);
      if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }
  } else {
    const std::uint64_t power = kPowersOf5[static_cast<std::size_t>(-scale)];
    Uint128 numerator = mantissa;
    Uint128 denominator = power;
    if (shift >= 0) {
      if (shift > 70) return false;
      numerator <<= shift;
    } else {
      if (std::bit_width(power) - shift > 127) return false;
      denominator <<= -shift;
    }
    const Uint128 quotient = numerator / denominator;
    const Uint128 twice_rest = (numerator - quotient * denominator) * 2;
    rounded = quotient;
    if (twice_rest > denominator || (twice_rest == denominator && (quotient & 1) != 0)) ++rounded;
  }
  if ((rounded >> 64) != 0) return false;
  out = static_cast<std::uint64_t>(rounded);
  return true;
}

// The digits of a normal magnitude with at most 17 significant digits in
// integers: the decade guessed from the binary exponent, then corrected
// until the rounded value has `count` digits. Returns false when the
// operands do not fit, leaving the case to to_chars.
bool round_in_integers(double magnitude, int count, char* digits, int& exponent) {
  if (count > kMaxIntegerDigits) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased == 2047) return false;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int exponent2 = biased - 1075;
  // floor(log10 2^(biased - 1023)) is the decade or the one below it; a
  // comparison with a near power of ten mostly settles which.
  int decade = ((biased - 1023) * 78913) >> 18;
  if (magnitude >= near_power_of_ten(decade + 1)) ++decade;
  std::uint64_t scaled = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!scaled_integer(mantissa, exponent2, count - 1 - decade, scaled)) return false;
    if (scaled >= kPowersOf10[static_cast<std::size_t>(count)]) {
      ++decade;  // a decade too low, or rounded up into the next one
    } else if (scaled < kPowersOf10[static_cast<std::size_t>(count - 1)]) {
      --decade;
    } else {
      // 10^(count-1) may also be a value of the decade below rounded up
      // by the coarser step of this one: that decade decides.
      if (scaled == kPowersOf10[static_cast<std::size_t>(count - 1)]) {
        std::uint64_t below = 0;
        if (!scaled_integer(mantissa, exponent2, count - decade, below)) return false;
        if (below < kPowersOf10[static_cast<std::size_t>(count)]) {
          scaled = below;
          --decade;
        }
      }
      std::to_chars(digits, digits + count, scaled);
      exponent = decade + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

int round_significant(double magnitude, int count, char* digits) {
  if (magnitude == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(count));
    return 0;
  }
  int exponent;
  if (round_in_integers(magnitude, count, digits, exponent)) return exponent;
  // to_chars writes "d.ddde+xx" (or "de+xx" for one digit) in place; the
  // point is then closed up so that the digits run on.
  const auto result = std::to_chars(digits, digits + count + 16, magnitude,
                                    std::chars_format::scientific, count - 1);
  const char* letter = digits + (count > 1 ? count + 1 : 1);
  if (count > 1) std::memmove(digits + 1, digits + 2, static_cast<std::size_t>(count - 1));
  return parse_exponent(letter + 1, result.ptr) + 1;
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
