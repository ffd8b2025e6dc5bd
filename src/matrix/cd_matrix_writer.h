// The echo of a compressed matrix: a listing of its stored entries or the
// full matrix, either as a report or in the keyword forms of matrix files.
#ifndef KALVORIN_MATRIX_CD_MATRIX_WRITER_H_
#define KALVORIN_MATRIX_CD_MATRIX_WRITER_H_

#include <span>
#include <string>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Row or column names with the length they are declared with (a name is
// taken blank-padded to that length before it is fitted into its cell).
struct MatrixNames {
  std::span<const std::string> names;
  int declared_length = 12;
};

// Writes A to unit IOUT (nothing when IOUT < 1). IPRINT < 1 lists the stored
// entries, IPRINT >= 1 the full matrix. COMPRESSED selects the keyword forms
// COMPRESSEDMATRIX and COMPLETEMATRIX that matrix files use.
void UTL_WRITECDMATRIX(RunContext& ctx, const CDMATRIX& a, int iprint, int iout,
                       bool compressed = false, const MatrixNames* column_names = nullptr,
                       const MatrixNames* row_names = nullptr);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_CD_MATRIX_WRITER_H_
