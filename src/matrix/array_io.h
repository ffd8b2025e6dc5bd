// Two-dimensional arrays of doubles behind a control record in matrix
// files, and their echo to the output file.
//
// An array of NR x NC doubles is held column-major: element (i, j) at
// index (i - 1) + (j - 1) * NR.
#ifndef KALVORIN_MATRIX_ARRAY_IO_H_
#define KALVORIN_MATRIX_ARRAY_IO_H_

#include <span>
#include <string_view>

#include "base/run_context.h"
#include "matrix/array_elements.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Reads an array control record from UNIT and the values it directs into
// ELEMENTS, whose shape is that of the array, and returns the print code:
// the record's, or IPRN for a CONSTANT record, which gives none. Stops the
// run on any error.
int UTL_READ2DARRAY_D(RunContext& ctx, std::string_view name, int unit, int iout,
                      ArrayElements& elements, int iprn = -1);

// Echo of the NR x NC array in the layout of print code IPRN.
void UTL_WRITEARRAY(RunContext& ctx, int iout, int iprn, int nr, int nc,
                    std::span<const double> array, std::string_view name);

// Where the numbers of a column header go.
struct ColumnHeaderLayout {
  int leading = 0;   // columns before the first field
  int per_line = 0;  // numbers per line
  int width = 0;     // of each field, after its blank
  int extra = 0;     // periods beyond the fields
};

// Column numbers FIRST..LAST, LAYOUT.per_line per line, the number k of a
// line ending at column leading + k * (width + 1) of the line after its
// first blank; then a line of periods.
void UTL_COLUMNHEADER(RunContext& ctx, int iout, int first, int last,
                      const ColumnHeaderLayout& layout);

// Full NR x NC array of A: zeros with the stored entries filled in.
void UTL_CDMATRIX2ARR_D(RunContext& ctx, std::span<double> array, const CDMATRIX& a);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_ARRAY_IO_H_
