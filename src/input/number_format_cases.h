// The table of expected edits for the tests: each format applied to a value
// by a Fortran run-time library (gfortran) and the text it wrote.
#ifndef KALVORIN_INPUT_NUMBER_FORMAT_CASES_H_
#define KALVORIN_INPUT_NUMBER_FORMAT_CASES_H_

#include <limits>

namespace kalvorin::edit_table {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

struct EditCase {
  const char* format;
  char letter;  // G, E, D, F, or S for ES
  int w;
  int d;
  int exponent_digits;
  int scale;
  double value;
  const char* text;
};

inline constexpr EditCase kCases[] = {
#include "input/number_format_cases.inc"
};

}  // namespace kalvorin::edit_table

#endif  // KALVORIN_INPUT_NUMBER_FORMAT_CASES_H_
