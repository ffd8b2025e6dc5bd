// Fixed-width number edits, as a Fortran formatted write produces them.
// Every fixed-width number the program writes goes through this module.
//
// Each edit fills exactly w columns: right-aligned text, or w asterisks when
// the value does not fit. Non-finite values are written as "NaN", "Inf",
// "-Inf", "Infinity" or "-Infinity", whichever fits. Exact ties round to the
// even digit. A negative value (negative zero included) keeps its minus sign.
// Exponents beyond two digits drop the letter (0.17977+309) unless a number
// of exponent digits is given.
#ifndef KALVORIN_INPUT_NUMBER_FORMAT_H_
#define KALVORIN_INPUT_NUMBER_FORMAT_H_

#include <string>

namespace kalvorin {

// Iw: right-aligned in w columns; w asterisks when it does not fit.
std::string edit_I(long long value, int w);
void append_I(std::string& out, long long value, int w);

// Iw.m: at least m digits, with leading zeros (I2.2 writes 5 as "05"); zero
// with m = 0 gives w blanks.
std::string edit_I(long long value, int w, int m);
void append_I(std::string& out, long long value, int w, int m);

// Fw.d: fixed notation with d decimals (d = 0 keeps the point: "123.").
std::string edit_F(double value, int w, int d);
void append_F(std::string& out, double value, int w, int d);

// Ew.d or Ew.dEe (exponent_digits = e > 0), with scale factor kP (scale):
// k = 0 gives 0.ddddE+xx; 0 < k < d + 2 gives k digits before the point and
// d - k + 1 after; -d < k < 0 gives -k zeros after the point. A scale factor
// out of these ranges gives asterisks.
std::string edit_E(double value, int w, int d, int exponent_digits = 0, int scale = 0);
void append_E(std::string& out, double value, int w, int d, int exponent_digits = 0, int scale = 0);

// Dw.d: Ew.d with the letter D (0.1000000000000000D+01 in D24.16).
std::string edit_D(double value, int w, int d, int scale = 0);
void append_D(std::string& out, double value, int w, int d, int scale = 0);

// ESw.d: one nonzero digit before the point and d after.
std::string edit_ES(double value, int w, int d);
void append_ES(std::string& out, double value, int w, int d);

// Gw.d and kPGw.d: when the value rounded to d significant digits lies in
// [0.1, 10^d), or is zero, fixed notation with d significant digits in w - 4
// columns and four blanks; otherwise Ew.d with the scale factor.
std::string edit_G(double value, int w, int d, int scale = 0);
void append_G(std::string& out, double value, int w, int d, int scale = 0);

// Free-width texts for files read by other programs and for pages, not for
// fixed columns. Non-finite values are written "NaN", "Inf" and "-Inf".

// The shortest text that reads back as the same double, always with a
// decimal point: 1.0, 0.1, -0.0, 1.0e+20, 2.5e-07.
void append_shortest(std::string& out, double value);

// `digits` (1 to 17) significant digits without trailing zeros, fixed or
// exponent form whichever is shorter: 0.7071, 1.235e-05, 1e+10.
void append_significant(std::string& out, double value, int digits);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_NUMBER_FORMAT_H_
