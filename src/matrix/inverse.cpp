// Inverses of variance-covariance matrices: directly for a diagonal one,
// through the eigen-decomposition of each diagonal block otherwise.
#include "matrix/inverse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "base/stop.h"
#include "matrix/eigen.h"
#include "matrix/symmetric_eigen.h"
#include "platform/console.h"

namespace kalvorin {

namespace {

[[noreturn]] void stop_programmer_error(RunContext& ctx, std::string_view message) {
  write_line(ctx, 0, "");
  write_line(ctx, 0, " " + std::string(message));
  UTL_STOP(ctx);
}

struct BlockRange {
  int first;
  int last;
};

// Consecutive blocks of 1..N: a block runs on while an earlier column of it
// reaches below the current column.
std::vector<BlockRange> find_blocks(const CDMATRIX& a) {
  const int n = a.NR;
  std::vector<int> last_row(static_cast<std::size_t>(n), 0);
  for_each_entry(a, [&](int, int row, int col) { last_row[col - 1] = row; });
  std::vector<BlockRange> blocks;
  int start = 1;
  int reach = 1;
  bool open = false;
  for (int c = 1; c <= n; ++c) {
    if (last_row[c - 1] > c) {
      if (!open) start = c;
      open = true;
      reach = std::max(reach, last_row[c - 1]);
    } else if (reach == c) {
      open = false;
    }
    if (!open) {
      blocks.push_back({start, reach});
      start = c + 1;
      reach = c + 1;
    }
  }
  return blocks;
}

// The power of two that brings the largest magnitude of VALUES near 1 when
// it lies so far out that the decomposition would overflow or underflow
// (a sum of two diagonal values of 1e308 is infinite); 0 otherwise, so that
// values in the usual range are decomposed as they stand. Scaling by a
// power of two is exact and scales every eigenvalue by the same factor.
int scale_exponent(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  if (!std::isfinite(largest) || largest == 0.0) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent > 500 || exponent < -500 ? exponent : 0;
}

// True when the block of order N (column-major) scaled to unit diagonal,
// its correlation matrix R, is positive definite beyond the round-off: the
// Cholesky factorisation of R finds no pivot at or below N times the
// machine epsilon (a pivot is never below R's least eigenvalue, and the
// dependent column of a singular R leaves a pivot of the round-off). The
// scaling makes the test independent of the units: a block whose variances
// differ by twenty orders of magnitude is as regular as its correlations.
bool correlation_is_regular(const double* block, int n, std::vector<double>& scratch) {
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<double> root_of_diagonal(size);
  for (std::size_t j = 0; j < size; ++j) {
    const double v = block[j + j * size];
    // A NaN is no positive variance either.
    if (!(v > 0.0) || !std::isfinite(v)) return false;
    root_of_diagonal[j] = std::sqrt(v);
  }
  scratch.resize(size * size);
  double* r = scratch.data();
  for (std::size_t j = 0; j < size; ++j) {
    for (std::size_t i = j; i < size; ++i) {
      r[i + j * size] = block[i + j * size] / root_of_diagonal[i] / root_of_diagonal[j];
    }
  }
  // Right-looking factorisation of the lower triangle, column by column.
  const double least_pivot = static_cast<double>(n) * std::numeric_limits<double>::epsilon();
  for (std::size_t k = 0; k < size; ++k) {
    const double pivot = r[k + k * size];
    if (!(pivot > least_pivot)) return false;
    const double root = std::sqrt(pivot);
    double* column_k = r + k * size;
    for (std::size_t i = k; i < size; ++i) column_k[i] /= root;
    for (std::size_t j = k + 1; j < size; ++j) {
      const double ljk = column_k[j];
      double* column_j = r + j * size;
      for (std::size_t i = j; i < size; ++i) column_j[i] -= column_k[i] * ljk;
    }
  }
  return true;
}

// The largest entry of W C W - I for the blocks C and W of order N
// (column-major, both symmetric). Both products run down columns.
double whitening_error(const double* c, const double* w, int n, std::vector<double>& work) {
  const std::size_t size = static_cast<std::size_t>(n);
  work.assign(2 * size * size, 0.0);
  double* cw = work.data();
  double* wcw = cw + size * size;
  // Z += X Y, four columns of Z at a time so that each column of X read
  // serves all four.
  auto multiply = [size](const double* x, const double* y, double* z) {
    std::size_t j = 0;
    for (; j + 4 <= size; j += 4) {
      double* z0 = z + j * size;
      double* z1 = z0 + size;
      double* z2 = z1 + size;
      double* z3 = z2 + size;
      for (std::size_t k = 0; k < size; ++k) {
        const double* x_column = x + k * size;
        const double y0 = y[k + j * size];
        const double y1 = y[k + (j + 1) * size];
        const double y2 = y[k + (j + 2) * size];
        const double y3 = y[k + (j + 3) * size];
        for (std::size_t i = 0; i < size; ++i) {
          const double xi = x_column[i];
          z0[i] += xi * y0;
          z1[i] += xi * y1;
          z2[i] += xi * y2;
          z3[i] += xi * y3;
        }
      }
    }
    for (; j < size; ++j) {
      double* z_column = z + j * size;
      for (std::size_t k = 0; k < size; ++k) {
        const double ykj = y[k + j * size];
        const double* x_column = x + k * size;
        for (std::size_t i = 0; i < size; ++i) z_column[i] += x_column[i] * ykj;
      }
    }
  };
  multiply(c, w, cw);
  multiply(w, cw, wcw);
  double error = 0.0;
  for (std::size_t j = 0; j < size; ++j) {
    for (std::size_t i = 0; i < size; ++i) {
      const double deviation = std::fabs(wcw[i + j * size] - (i == j ? 1.0 : 0.0));
      // A NaN is never small enough.
      if (std::isnan(deviation)) return std::numeric_limits<double>::infinity();
      error = std::max(error, deviation);
    }
  }
  return error;
}

}  // namespace

MatrixInversion UTL_INVERT_DIAG_CDM(RunContext& ctx, CDMATRIX& a, CDMATRIX& b) {
  MatrixInversion result;
  if (a.NR != a.NC) {
    stop_programmer_error(ctx, "Programmer ERROR: \"A\" matrix not square in UTL_INVERT_DIAG_CDM");
  }
  const int n = a.NR;
  if (a.NNZ > n) {
    bool diagonal = true;
    for_each_entry(a, [&](int k, int row, int col) {
      if (row != col && a.DVAL[k - 1] != 0.0) diagonal = false;
    });
    if (!diagonal) {
      stop_programmer_error(ctx,
                            "Programmer ERROR: \"A\" matrix not diagonal in UTL_INVERT_DIAG_CDM");
    }
  }
  const std::string name = a.ARRAYNAME;
  UTL_CONSTRUCTCDMATRIX(ctx, n, n, n, b, name + "SQRT");
  for (int i = 1; i <= n; ++i) {
    const int k = UTL_GETPOS_CDM(ctx, a, i, i);
    const double v = k > 0 ? a.DVAL[k - 1] : 0.0;
    // A NaN is no positive variance either.
    if (!(v > 0.0)) {
      result.ifail = 1;
      return result;
    }
    result.logdet += std::log(v);
    a.DVAL[k - 1] = 1.0 / v;
    b.IPOS[i - 1] = position_of(i, i, n);
    b.DVAL[i - 1] = std::sqrt(1.0 / v);
    b.ICOL[i - 1] = i;
  }
  b.NNZ = n;
  return result;
}

void UTL_PREPINVERSE(RunContext& ctx, const CDMATRIX& a, CDMATRIX& p, std::string_view name) {
  if (a.NR != a.NC) {
    write_line(ctx, 0, " Programmer error: UTL_PREPINVERSE expecting square matrix as");
    write_line(ctx, 0, " input, but NR not equal to NC for input CDMATRIX structure");
    UTL_STOP(ctx);
  }
  const int n = a.NR;
  const std::vector<BlockRange> blocks = find_blocks(a);
  long long stored = 0;
  for (const BlockRange& block : blocks) {
    const long long size = block.last - block.first + 1;
    stored += size * size;
  }
  if (stored > INT_MAX) {
    stop_programmer_error(ctx, "ERROR: Diagonal blocks too large to store (UTL_PREPINVERSE)");
  }
  // The result is built aside, so that P may be A itself.
  CDMATRIX result;
  UTL_CONSTRUCTCDMATRIX(ctx, static_cast<int>(stored), n, n, result, name);
  result.NNZ = static_cast<int>(stored);
  // Column j's block rows are held consecutively from ICOL(j), so an entry
  // of A finds its place in P without a search.
  std::vector<BlockRange> block_of(static_cast<std::size_t>(n));
  int k = 0;
  for (const BlockRange& block : blocks) {
    for (int j = block.first; j <= block.last; ++j) {
      block_of[j - 1] = block;
      result.ICOL[j - 1] = k + 1;
      for (int i = block.first; i <= block.last; ++i) result.IPOS[k++] = position_of(i, j, n);
    }
  }
  for_each_entry(a, [&](int entry, int row, int col) {
    const BlockRange& block = block_of[col - 1];
    if (row < block.first || row > block.last) return;
    result.DVAL[result.ICOL[col - 1] + (row - block.first) - 1] = a.DVAL[entry - 1];
  });
  p = std::move(result);
}

MatrixInversion UTL_SVD(RunContext& ctx, CDMATRIX& a, CDMATRIX& b) {
  MatrixInversion result;
  const std::string b_name = b.ARRAYNAME;
  if (a.NR != a.NC)
    stop_programmer_error(ctx, "Programmer error: \"A\" matrix not square in UTL_SVD");
  const int n = a.NR;
  CDMATRIX inverse;
  UTL_PREPINVERSE(ctx, a, inverse, a.ARRAYNAME);
  CDMATRIX root;
  UTL_COPYCDMATRIX(root, inverse);
  root.ARRAYNAME = b_name;

  // Each block: eigen-decomposition of a dense copy, then both products.
  std::vector<double> eigenvalues(static_cast<std::size_t>(n));
  std::vector<double> offdiagonal(static_cast<std::size_t>(n));
  // At the last eigenvalue of each block, whether the block is regular and
  // whitened by its root; a negative eigenvalue is found before that.
  std::vector<char> block_sound(static_cast<std::size_t>(n), 1);
  std::vector<double> roots;
  std::vector<double> vectors;
  std::vector<double> original;
  std::vector<double> scratch;
  std::vector<double> work;
  for (const DiagonalBlock& block : diagonal_blocks(ctx, inverse, "UTL_SVD")) {
    const std::size_t size = static_cast<std::size_t>(block.size);
    double* values = inverse.DVAL.data() + block.offset;
    double* d = eigenvalues.data() + (block.first - 1);
    double* e = offdiagonal.data() + (block.first - 1);
    vectors.assign(values, values + size * size);
    original.assign(values, values + size * size);
    const int exponent = scale_exponent(vectors);
    if (exponent != 0)
      for (double& v : vectors) v = std::ldexp(v, -exponent);
    householder_tridiagonalize(vectors.data(), block.size, block.first - 1, d, e, work);
    ql_implicit(ctx, block.size, d, e, [&](int i, double c, double s) {
      rotate_columns(vectors.data(), block.size, i, c, s);
    });
    if (exponent != 0)
      for (std::size_t j = 0; j < size; ++j) d[j] = std::ldexp(d[j], exponent);
    eigen_product(vectors.data(), block.size, d, values, work);
    roots.resize(size);
    for (std::size_t j = 0; j < size; ++j) roots[j] = std::sqrt(d[j]);
    double* block_root = root.DVAL.data() + block.offset;
    eigen_product(vectors.data(), block.size, roots.data(), block_root, work);
    // The weights are those of the block's own decomposition; they count
    // only when the block is regular in any units and they whiten it.
    const bool sound =
        correlation_is_regular(original.data(), block.size, scratch) &&
        whitening_error(original.data(), block_root, block.size, scratch) <= kWhiteningTolerance;
    block_sound[block.first - 1 + size - 1] = sound ? 1 : 0;
  }

  for (int j = 0; j < n; ++j) {
    // A NaN is no positive eigenvalue either.
    if (!(eigenvalues[j] > 0.0) || !block_sound[j]) {
      result.ifail = 1;
      std::fill(root.DVAL.begin(), root.DVAL.end(), 0.0);
      b = std::move(root);
      return result;
    }
    result.logdet += std::log(eigenvalues[j]);
  }
  b = std::move(root);
  a = std::move(inverse);
  return result;
}

}  // namespace kalvorin
