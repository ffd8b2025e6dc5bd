// Inverse, inverse square root and log determinant of a block-diagonal
// symmetric positive-definite compressed matrix (a variance-covariance
// matrix), which is replaced by its inverse.
#ifndef KALVORIN_MATRIX_INVERSE_H_
#define KALVORIN_MATRIX_INVERSE_H_

#include <string_view>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// What an inversion reports: IFAIL 0 on success, 1 on failure, and the
// natural logarithm of the determinant of A (summed up to the failure).
struct MatrixInversion {
  int ifail = 0;
  double logdet = 0.0;
};

// Diagonal A: A := A^-1, B := A^-1/2 (named after A with "SQRT"), and
// ln det A. IFAIL 1 when a diagonal value is not positive; the outputs are
// then incomplete.
MatrixInversion UTL_INVERT_DIAG_CDM(RunContext& ctx, CDMATRIX& a, CDMATRIX& b);

// The largest deviation of an entry of W C W from the identity that a
// block C and its inverse square root W may show: beyond it the weights
// would not whiten the residuals they are meant for.
inline constexpr double kWhiteningTolerance = 1e-6;

// Symmetric A with correlated blocks: A := A^-1 and B := A^-1/2, both with
// the block structure of A; B keeps its name. IFAIL 1 when an eigenvalue is
// not positive, when a block scaled to unit diagonal (its correlation
// matrix) has a Cholesky pivot at or below its order times the machine
// epsilon (a singular block, in whatever units), or when B's block W leaves W C W further than
// kWhiteningTolerance from the identity: A is then unchanged and B holds
// zeros.
MatrixInversion UTL_SVD(RunContext& ctx, CDMATRIX& a, CDMATRIX& b);

// P := A stored with the block structure of A (every position of each
// diagonal block, zeros included, nothing else), named NAME.
void UTL_PREPINVERSE(RunContext& ctx, const CDMATRIX& a, CDMATRIX& p, std::string_view name);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_INVERSE_H_
