// Strict readers of numbers written in text fields, as a Fortran formatted
// read takes them: a field that does not read is an error, never a silent 0.
#ifndef KALVORIN_INPUT_NUMBER_READER_H_
#define KALVORIN_INPUT_NUMBER_READER_H_

#include <string_view>

namespace kalvorin {

// Real field without implied decimals: blanks ignored, optional sign, digits
// with an optional decimal point, optional exponent introduced by E or D. A
// field of blanks reads as 0.
bool read_real_field(std::string_view field, double& value);

// Integer field: blanks ignored, optional sign and digits; blanks read as 0.
bool read_integer_field(std::string_view field, int& value);
bool read_integer_field(std::string_view field, long long& value);

// One number written without blanks, in the forms read_real_field takes
// (1, -1.5, .5, 1.E-4, 1.5D+07). An empty token does not read. A magnitude
// beyond the largest double does not read. BARE_EXPONENT also takes an
// exponent without its letter (1.5+7, 0.17977+309), as Fortran writes
// three-digit exponents; only fixed-field formatted reads use it.
bool read_real_token(std::string_view token, double& value, bool bare_exponent = false);

// Optional sign and digits, without blanks; false when empty or out of range.
bool read_integer_token(std::string_view token, long long& value);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_NUMBER_READER_H_
