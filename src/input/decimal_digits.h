// Exactly rounded decimal digits of a double, the ground of every number edit.
#ifndef KALVORIN_INPUT_DECIMAL_DIGITS_H_
#define KALVORIN_INPUT_DECIMAL_DIGITS_H_

#include <string>

namespace kalvorin {

// Digits of a magnitude rounded to a number of significant digits.
struct RoundedDigits {
  std::string digits;  // exactly the requested count, no point, no sign
  int exponent = 0;    // the magnitude is about 0.d1d2d3... x 10^exponent
};

// Rounds `magnitude` (finite, >= 0) to `count` >= 1 significant digits, to the
// nearest and ties to even. Zero gives zeros and exponent 0.
void round_significant(double magnitude, int count, RoundedDigits& out);

// The same into `digits` (room for count + 16 characters, no terminator);
// returns the exponent.
int round_significant(double magnitude, int count, char* digits);

// Decimal exponent of `magnitude` written with 16 significant digits and one
// digit before the point (9.99999999999999999 counts as 1.0 x 10^1); 0 for 0.
int scientific_exponent16(double magnitude);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_DECIMAL_DIGITS_H_
