// The symmetry check of a square compressed matrix.
#ifndef KALVORIN_MATRIX_SYMMETRY_H_
#define KALVORIN_MATRIX_SYMMETRY_H_

#include "matrix/cd_matrix.h"

namespace kalvorin {

// Values that differ by no more than this fraction of the larger magnitude
// count as equal.
inline constexpr double kSymmetryTolerance = 1e-8;

// False when the square matrix A is not symmetric; ROW and COL then give the
// first element, in column-major order, whose value differs from that of
// (COL, ROW) by more than the tolerance (an element not stored is 0).
bool is_symmetric(const CDMATRIX& a, int& row, int& col);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_SYMMETRY_H_
