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
// ARRAY; returns the print code in IPRN. Stops the run on any error.
void UTL_READ2DARRAY_D(RunContext& ctx, std::string_view name, int nr, int nc, int unit, int iout,
                       std::span<double> array, int& iprn);

// The same into ELEMENTS, whose shape is that of the array.
void UTL_READ2DARRAY_D(RunContext& ctx, std::string_view name, int unit, int iout,
                       ArrayElements& elements, int& iprn);

// Echo of the NR x NC array in the layout of print code IPRN.
void UTL_WRITEARRAY(RunContext& ctx, int iout, int iprn, int nr, int nc,
                    std::span<const double> array, std::string_view name);

// Column numbers FIRST..LAST, N per line, the number k of a line ending at
// column LEADING + k * (WIDTH + 1) of the line after its first blank; then a
// line of periods.
void UTL_COLUMNHEADER(RunContext& ctx, int first, int last, int leading, int n, int width, int iout,
                      int extra = 0);

// Full NR x NC array of A: zeros with the stored entries filled in.
void UTL_CDMATRIX2ARR_D(RunContext& ctx, std::span<double> array, const CDMATRIX& a);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_ARRAY_IO_H_
