// Fixed-width number edits, as a Fortran formatted write produces them.
// Every fixed-width number the program writes goes through this module.
#ifndef KALVORIN_INPUT_NUMBER_FORMAT_H_
#define KALVORIN_INPUT_NUMBER_FORMAT_H_

#include <string>

namespace kalvorin {

// Iw: right-aligned in w columns; w asterisks when it does not fit.
std::string edit_I(long long value, int w);
void append_I(std::string& out, long long value, int w);

// Gw.d: the general real edit.
std::string edit_G(double value, int w, int d, int scale = 0);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_NUMBER_FORMAT_H_
