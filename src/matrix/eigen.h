// The symmetric eigen-decomposition of a block-diagonal compressed matrix
// that stores every diagonal block in full: tridiagonalisation, QL
// iterations and the eigenvector product, each worked block by block.
#ifndef KALVORIN_MATRIX_EIGEN_H_
#define KALVORIN_MATRIX_EIGEN_H_

#include <span>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// One diagonal block of a matrix with the block structure.
struct DiagonalBlock {
  int first = 1;           // first row and column (1-based)
  int size = 0;            // rows and columns
  std::size_t offset = 0;  // index in DVAL of its first entry (0-based)
};

// The diagonal blocks of A, which must store every position of each block
// and nothing else, block by block and column by column. Calls
// UTL_PROGRAMMER_ERROR(caller) when A is not of that form.
std::vector<DiagonalBlock> diagonal_blocks(RunContext& ctx, const CDMATRIX& a, const char* caller);

// Reduces the symmetric E of order N to tridiagonal form: d the diagonal,
// e the subdiagonal; E becomes the accumulated orthogonal transformation.
void UTL_TRIDIAG_CDM(RunContext& ctx, CDMATRIX& e_matrix, int n, std::span<double> d,
                     std::span<double> e);

// QL iterations: d becomes the eigenvalues in the order they converge and
// the columns of E the eigenvectors. Stops the run after 30 iterations
// without convergence for one eigenvalue.
void UTL_SSVD2(RunContext& ctx, int n, std::span<double> d, std::span<double> e,
               CDMATRIX& e_matrix);

// T := E diag(1/s) E^T on the positions of T, which has E's structure.
void UTL_EIGENPRODUCT_CDM(RunContext& ctx, int n, const CDMATRIX& e_matrix,
                          std::span<const double> s, CDMATRIX& t);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_EIGEN_H_
