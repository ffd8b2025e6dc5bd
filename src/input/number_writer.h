// The number writer: a value into a field of given width with as many
// significant digits as fit, and the value the written text represents.
#ifndef KALVORIN_INPUT_NUMBER_WRITER_H_
#define KALVORIN_INPUT_NUMBER_WRITER_H_

#include <string>

#include "base/run_context.h"

namespace kalvorin {

// The field a value is written into. PRECPR 0, 1 or 2. WORD_LENGTH is the
// length of the caller's text (23 or 25 in this system).
struct NumberField {
  int nw;
  int precpr;
  int nopoint;
  int word_length = 25;
};

// Returns IFAIL: 0 success; 1 and 2 exponent beyond the single or double
// protocol; 3 does not fit in NW; -1, -2, -3 unusable texts. WORD holds the
// text (left-aligned, no padding); TVAL the read-back value, left alone on
// failure. An infinite value gives IFAIL 1 or 2 (beyond either protocol),
// NaN -3, and a width below 1 gives 3. WORD is empty whenever IFAIL is not 0.
int UTL_WRTSIG(RunContext& ctx, double val, const NumberField& field, std::string& word,
               double& tval);

// IVAL left-aligned in a field of min(TEXT_LENGTH, 30, NMAX) characters;
// "#" characters filling the field when it does not fit. The result has
// no trailing blanks.
std::string UTL_INT2TEXT(long long ival, std::size_t text_length = 30, int nmax = 30);

}  // namespace kalvorin

#endif  // KALVORIN_INPUT_NUMBER_WRITER_H_
