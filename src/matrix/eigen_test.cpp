// The block-wise decomposition against the textbook procedures written out
// literally over the whole matrix held in full (1-based, as the loops are
// usually given). Both must agree bit for bit, eigenvalue order included.
#include "matrix/eigen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/stop.h"
#include "matrix/inverse.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using Full = std::vector<std::vector<double>>;  // [1..n][1..n]

// Works from row N down to 2: a Householder reflection clears each row left of its subdiagonal
// entry, and the reflection's vector stays in that row until the second pass multiplies the
// reflections together.
void textbook_tridiagonalize(Full& a, int n, std::vector<double>& d, std::vector<double>& e) {
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    double h = 0.0;
    double scale = 0.0;
    for (int k = 1; k <= l; ++k) scale += std::fabs(a[i][k]);
    // With L = 1 the row holds only its subdiagonal entry, and with SCALE zero there is nothing to
    // clear and the division would fail. Both cases skip the reflection and leave H at 0.
    if (l > 1 && scale != 0.0) {
      for (int k = 1; k <= l; ++k) {
        a[i][k] /= scale;
        h += a[i][k] * a[i][k];
      }
      double f = a[i][l];
      // G takes the sign opposite to F, so that F - G adds magnitudes instead of cancelling. For a
      // row (3, 4): SCALE is 7, H 25/49, F 4/7 and G -5/7, so e[i] is -5 and H becomes 45/49, half
      // the squared length of the vector (3/7, 9/7).
      double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
      e[i] = scale * g;
      h = h - f * g;
      a[i][l] = f - g;
      f = 0.0;
      for (int j = 1; j <= l; ++j) {
        // The upper triangle keeps the vector over H for the second pass, so the sums below read
        // the lower triangle only, switching to a[k][j] once K passes J.
        a[j][i] = a[i][j] / h;
        g = 0.0;
        for (int k = 1; k <= j; ++k) g += a[j][k] * a[i][k];
        for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
        e[j] = g / h;
        f += e[j] * a[i][j];
      }
      const double hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a[i][j];
        g = e[j] - hh * f;
        e[j] = g;
        // Regrouping these subtractions could round differently and break the bit-for-bit
        // comparison. The e[k] read here, K up to J, have already been corrected by HH.
        for (int k = 1; k <= j; ++k) a[j][k] = (a[j][k] - f * e[k]) - g * a[i][k];
      }
    } else {
      e[i] = a[i][l];
    }
    d[i] = h;
  }
  d[1] = 0.0;
  e[1] = 0.0;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (d[i] != 0.0) {
      for (int j = 1; j <= l; ++j) {
        double g = 0.0;
        for (int k = 1; k <= l; ++k) g += a[i][k] * a[k][j];
        for (int k = 1; k <= l; ++k) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1.0;
    for (int j = 1; j <= l; ++j) a[j][i] = a[i][j] = 0.0;
  }
}

void textbook_ql(int n, std::vector<double>& d, std::vector<double>& e, Full& z) {
  if (n <= 1) return;
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0.0;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    int m;
    do {
      for (m = l; m <= n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        // A subdiagonal entry counts as zero once adding it to its diagonal neighbours no longer
        // changes their sum. Without such an entry, M ends at N.
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m != l) {
        ASSERT_LT(iter++, 30);
        // The shift comes from the leading 2 by 2 block. For diagonal (2, 2) and e[l] = 1, G is 0
        // and R is 1, so the next line gives G = 1; the single rotation then leaves d = (1, 3).
        double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = std::sqrt(g * g + 1.0);
        g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
        double s = 1.0, c = 1.0, p = 0.0;
        for (int i = m - 1; i >= l; --i) {
          double f = s * e[i];
          const double b = c * e[i];
          // Dividing by the larger magnitude keeps the ratio within 1, so its square cannot
          // overflow.
          if (std::fabs(f) >= std::fabs(g)) {
            c = g / f;
            r = std::sqrt(c * c + 1.0);
            e[i + 1] = f * r;
            s = 1.0 / r;
            c *= s;
          } else {
            s = f / g;
            r = std::sqrt(s * s + 1.0);
            e[i + 1] = g * r;
            c = 1.0 / r;
            s *= c;
          }
          g = d[i + 1] - p;
          r = (d[i] - g) * s + 2.0 * c * b;
          p = s * r;
          d[i + 1] = g + p;
          g = c * r - b;
          // F saves the old entry of column I + 1, which both updates need.
          for (int k = 1; k <= n; ++k) {
            f = z[k][i + 1];
            z[k][i + 1] = s * z[k][i] + c * f;
            z[k][i] = c * z[k][i] - s * f;
          }
        }
        d[l] = d[l] - p;
        e[l] = g;
        e[m] = 0.0;
      }
    } while (m != l);
  }
}

// E diag(1/s) E^T as the textbook loops form it: upper triangle, then mirrored.
Full textbook_product(const Full& z, int n, const std::vector<double>& s) {
  Full w(n + 1, std::vector<double>(n + 1, 0.0));
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) w[i][k] = z[i][k] / s[k];
  }
  Full t(n + 1, std::vector<double>(n + 1, 0.0));
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += z[i][k] * w[j][k];
      t[i][j] = t[j][i] = sum;
    }
  }
  return t;
}

// Blocks of 3, 1, 2 and 6 with a 1 at the start of a later block: the
// reduction of the whole matrix reflects the second row of each block that
// does not start the matrix, which changes signs and the eigenvalue order.
// With ZEROS, the last rows of the blocks of 3, 2 and 6 hold stored zeros
// left of the diagonal (as a compressed matrix file may give them), so the
// reduction takes its branch without a reflection inside those blocks.
Full test_matrix(int& n, bool zeros = false) {
  const int sizes[] = {3, 1, 2, 6, 1};
  n = 13;
  Full a(n + 1, std::vector<double>(n + 1, 0.0));
  int first = 1;
  int seed = 7;
  for (int size : sizes) {
    for (int i = first; i < first + size; ++i) {
      for (int j = first; j <= i; ++j) {
        // The first step gives (7 * 73 + 11) % 101 = 17, a diagonal of 3.34. Off-diagonal values
        // stay within 1/3, so a row of the block of 6 sums to at most 5/3 beside a diagonal of at
        // least 3: the matrix is positive definite.
        seed = (seed * 73 + 11) % 101;
        double v = i == j ? 3.0 + seed / 50.0 : (seed - 50) / 150.0;
        // The seed has already advanced, so the remaining entries are the same with and without
        // ZEROS.
        if (zeros && i != j && (i == 3 || i == 6 || i == 12)) v = 0.0;
        a[i][j] = a[j][i] = v;
      }
    }
    first += size;
  }
  return a;
}

// A with the block structure of the matrix without zeros: every position
// of each block stored, zeros included.
CDMATRIX compressed(const Full& a, int n) {
  int order = 0;
  const Full pattern = test_matrix(order);
  std::vector<double> column_major(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      column_major[(i - 1) + static_cast<std::size_t>(j - 1) * n] = pattern[i][j];
  }
  SystemEnv env;
  RunContext ctx(env);
  CDMATRIX c;
  UTL_ARR2CDMATRIX_D(ctx, n, n, column_major, c);
  CDMATRIX p;
  UTL_PREPINVERSE(ctx, c, p, "");
  for_each_entry(p, [&](int k, int row, int col) { p.DVAL[k - 1] = a[row][col]; });
  return p;
}

class EigenOracleTest : public ::testing::TestWithParam<bool> {
 protected:
  SystemEnv env_;
  RunContext ctx_{env_};
};

TEST_P(EigenOracleTest, BlockwiseEqualsTheWholeMatrixProcedure) {
  int n = 0;
  Full z = test_matrix(n, GetParam());
  CDMATRIX e_matrix = compressed(z, n);
  ASSERT_EQ(e_matrix.NNZ, 9 + 1 + 4 + 36 + 1);
  // Taken before the decomposition overwrites the values. T later starts from A's values, so the
  // product must replace them, not add to them.
  const CDMATRIX structure = e_matrix;

  std::vector<double> d_ref(n + 1), e_ref(n + 1);
  textbook_tridiagonalize(z, n, d_ref, e_ref);
  std::vector<double> d(n), e(n);
  UTL_TRIDIAG_CDM(ctx_, e_matrix, n, d, e);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(d[i - 1], d_ref[i]) << "diagonal " << i;
    EXPECT_EQ(e[i - 1], e_ref[i]) << "subdiagonal " << i;
  }

  textbook_ql(n, d_ref, e_ref, z);
  UTL_SSVD2(ctx_, n, d, e, e_matrix);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(d[i - 1], d_ref[i]) << "eigenvalue " << i;
  for_each_entry(e_matrix, [&](int k, int row, int col) {
    EXPECT_EQ(e_matrix.DVAL[k - 1], z[row][col]) << "eigenvector (" << row << "," << col << ")";
  });

  std::vector<double> s_ref(d_ref);
  const Full t_ref = textbook_product(z, n, s_ref);
  CDMATRIX t = structure;
  UTL_EIGENPRODUCT_CDM(ctx_, n, e_matrix, d, t);
  for_each_entry(t, [&](int k, int row, int col) {
    EXPECT_EQ(t.DVAL[k - 1], t_ref[row][col]) << "product (" << row << "," << col << ")";
  });
}

TEST_P(EigenOracleTest, SvdUsesTheSameDecomposition) {
  int n = 0;
  Full z = test_matrix(n, GetParam());
  CDMATRIX a = compressed(z, n);
  std::vector<double> d(n + 1), e(n + 1);
  textbook_tridiagonalize(z, n, d, e);
  textbook_ql(n, d, e, z);
  const Full inverse = textbook_product(z, n, d);
  double logdet_ref = 0.0;
  std::vector<double> roots(n + 1);
  // Summed in the order the eigenvalues converge, as UTL_SVD does, because another order could
  // round differently.
  for (int j = 1; j <= n; ++j) {
    logdet_ref += std::log(d[j]);
    roots[j] = std::sqrt(d[j]);
  }
  const Full root = textbook_product(z, n, roots);

  CDMATRIX b;
  const auto [ifail, logdet] = UTL_SVD(ctx_, a, b);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(logdet, logdet_ref);
  // One index K serves both matrices, since UTL_SVD builds the root as a copy of the inverse's
  // structure.
  for_each_entry(a, [&](int k, int row, int col) {
    EXPECT_EQ(a.DVAL[k - 1], inverse[row][col]) << "inverse (" << row << "," << col << ")";
    EXPECT_EQ(b.DVAL[k - 1], root[row][col]) << "root (" << row << "," << col << ")";
  });
}

INSTANTIATE_TEST_SUITE_P(DenseAndSparseBlocks, EigenOracleTest, ::testing::Bool());

TEST(EigenTest, MatricesWithoutTheBlockStructureAreRefused) {
  SystemEnv env;
  RunContext ctx(env);
  // Column-major: the 1 is at (2,1) and the 0 at (1,2).
  const double v[] = {2.0, 1.0, 0.0, 2.0};  // lower triangle only: not a full block
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(ctx, 2, 2, v, a);
  std::vector<double> d(2), e(2);
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(UTL_TRIDIAG_CDM(ctx, a, 2, d, e), StopRequest);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n *** PROGRAMMING ERROR CALLING SUBROUTINE UTL_TRIDIAG_CDM ***\n");
}

}  // namespace
}  // namespace kalvorin
