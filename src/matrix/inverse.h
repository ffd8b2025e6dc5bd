// Inverse, inverse square root and log determinant of a block-diagonal
// symmetric positive-definite compressed matrix (a variance-covariance
// matrix), which is replaced by its inverse.
#ifndef KALVORIN_MATRIX_INVERSE_H_
#define KALVORIN_MATRIX_INVERSE_H_

#include <string_view>

#include "matrix/cd_matrix.h"

namespace kalvorin {

// Diagonal A: A := A^-1, B := A^-1/2 (named after A with "SQRT"),
// LOGDET := ln det A. IFAIL 1 when a diagonal value is not positive; the
// outputs are then incomplete.
void UTL_INVERT_DIAG_CDM(int& ifail, CDMATRIX& a, CDMATRIX& b, double& logdet);

// Symmetric A with correlated blocks: A := A^-1 and B := A^-1/2, both with
// the block structure of A; B keeps its name. IFAIL 1 when an eigenvalue is
// not positive, which includes one below the block's order times the
// machine epsilon times its largest eigenvalue (a singular block): A is then
// unchanged and B holds zeros.
void UTL_SVD(int& ifail, CDMATRIX& a, CDMATRIX& b, double& logdet);

// P := A stored with the block structure of A (every position of each
// diagonal block, zeros included, nothing else), named NAME.
void UTL_PREPINVERSE(const CDMATRIX& a, CDMATRIX& p, std::string_view name);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_INVERSE_H_
