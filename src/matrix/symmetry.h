// The symmetry check of a square compressed matrix.
#ifndef KALVORIN_MATRIX_SYMMETRY_H_
#define KALVORIN_MATRIX_SYMMETRY_H_

#include <optional>

#include "matrix/cd_matrix.h"

namespace kalvorin {

// Values that differ by no more than this fraction of the larger magnitude
// count as equal.
inline constexpr double kSymmetryTolerance = 1e-8;

// An element of a matrix, from 1.
struct MatrixElement {
  int row = 0;
  int col = 0;
};

// The first element of the square matrix A, in column-major order, whose
// value differs from that of (COL, ROW) by more than the tolerance (an
// element not stored is 0); none when A is symmetric.
std::optional<MatrixElement> first_asymmetric_element(const CDMATRIX& a);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_SYMMETRY_H_
