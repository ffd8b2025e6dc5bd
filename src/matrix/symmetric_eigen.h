// Dense kernels of the symmetric eigen-decomposition, each run on one
// diagonal block held column-major in contiguous memory: Householder
// tridiagonalisation with accumulation, QL iterations with implicit shifts,
// and the product E diag(1/s) E^T.
//
// Every sum is accumulated in the order of the textbook loops over the whole
// block-diagonal matrix, so the results match that formulation bit for bit;
// the loops are only rearranged so that memory is walked down columns.
#ifndef KALVORIN_MATRIX_SYMMETRIC_EIGEN_H_
#define KALVORIN_MATRIX_SYMMETRIC_EIGEN_H_

#include <cmath>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

// Reduces the symmetric n x n block A (column-major, both triangles) to
// tridiagonal form; A becomes the accumulated orthogonal transformation,
// d the diagonal and e the subdiagonal (e[0] = 0, e[i] couples i-1 and i).
// `rows_before` is the number of matrix rows ahead of the block: a block
// that does not start the matrix reflects its second row as well, exactly
// as the reduction of the whole matrix does.
void householder_tridiagonalize(double* a, int n, int rows_before, double* d, double* e,
                                std::vector<double>& work);

// Stops the run: the QL iterations did not converge for one eigenvalue.
[[noreturn]] void stop_too_many_ql_iterations(RunContext& ctx);

// QL iterations with implicit shifts on the tridiagonal matrix (d, e) of
// order n as left by householder_tridiagonalize. d becomes the eigenvalues
// in the order the iterations leave them; rotate(i, c, s) applies each plane
// rotation to columns i and i + 1 (0-based) of the eigenvector matrix:
// new col(i + 1) = s col(i) + c col(i + 1), new col(i) = c col(i) - s col(i + 1).
template <typename Rotate>
void ql_implicit(RunContext& ctx, int n, double* d, double* e, Rotate&& rotate) {
  if (n <= 1) return;
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  for (int l = 0; l < n; ++l) {
    int iterations = 0;
    while (true) {
      int m = l;
      for (; m < n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iterations == 30) stop_too_many_ql_iterations(ctx);
      ++iterations;
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(g * g + 1.0);
      g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
      double s = 1.0;
      double c = 1.0;
      double p = 0.0;
      for (int i = m - 1; i >= l; --i) {
        double f = s * e[i];
        const double b = c * e[i];
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e[i + 1] = f * r;
          s = 1.0 / r;
          c = c * s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
          e[i + 1] = g * r;
          c = 1.0 / r;
          s = s * c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        rotate(i, c, s);
      }
      d[l] = d[l] - p;
      e[l] = g;
      e[m] = 0.0;
    }
  }
}

// Plane rotation of columns i and i + 1 of a column-major block with `rows` rows.
inline void rotate_columns(double* a, int rows, int i, double c, double s) {
  double* left = a + static_cast<std::size_t>(i) * rows;
  double* right = left + rows;
  for (int k = 0; k < rows; ++k) {
    const double f = right[k];
    right[k] = s * left[k] + c * f;
    left[k] = c * left[k] - s * f;
  }
}

// T := E diag(1/s) E^T for the n x n column-major block E; T is n x n
// column-major and may not overlap E.
void eigen_product(const double* e, int n, const double* s, double* t, std::vector<double>& work);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_SYMMETRIC_EIGEN_H_
