// Readers of matrix files: each matrix is a keyword line (COMPLETEMATRIX or
// COMPRESSEDMATRIX and a name), a dimension line and its values, given
// directly or behind a control record.
#ifndef KALVORIN_MATRIX_MATRIX_FILES_H_
#define KALVORIN_MATRIX_MATRIX_FILES_H_

#include <string_view>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Reads the next matrix of the matrix file open on UNIT into A. Messages go
// to IOUT; every error stops the run.
void UTL_READMATRIX_CDM(RunContext& ctx, int unit, int iout, CDMATRIX& a);

// Reads a complete matrix from its dimension line on.
void UTL_READ_STDMATRIX_CDM(RunContext& ctx, std::string_view name, int unit, int iout,
                            CDMATRIX& a);

// Reads a compressed matrix from its dimension line on. Entries must lie in
// the matrix in strictly ascending position order.
void UTL_READ_CMPMATRIX_CDM(RunContext& ctx, std::string_view name, int unit, int iout,
                            CDMATRIX& a);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_MATRIX_FILES_H_
