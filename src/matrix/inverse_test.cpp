#include "matrix/inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "base/run_settings.h"
#include "base/stop.h"
#include "matrix/eigen.h"
#include "test_util.h"

namespace kalvorin {
namespace {

class InverseTest : public ::testing::Test {
 protected:
  SystemEnv env_;
  RunContext ctx_{env_};
};

using Dense = std::vector<std::vector<double>>;  // [row][column], 0-based

CDMATRIX from_dense(const Dense& m, const char* name = "") {
  const int n = static_cast<int>(m.size());
  std::vector<double> column_major(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) column_major[i + static_cast<std::size_t>(j) * n] = m[i][j];
  }
  testing::TestContext t;
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(t.ctx, n, n, column_major, a, 0, name);
  return a;
}

// Positions that are not stored read as zero, so a dense comparison cannot tell a stored zero from
// an absent one; tests that care look at NNZ or ICOL as well.
Dense to_dense(const CDMATRIX& a) {
  Dense m(a.NR, std::vector<double>(a.NC, 0.0));
  for_each_entry(a, [&](int k, int row, int col) { m[row - 1][col - 1] = a.DVAL[k - 1]; });
  return m;
}

// Both factors must be square and of the same order.
Dense multiply(const Dense& x, const Dense& y) {
  const std::size_t n = x.size();
  Dense z(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) z[i][j] += x[i][k] * y[k][j];
    }
  }
  return z;
}

void expect_near(const Dense& actual, const Dense& expected, double tolerance) {
  // Stops this helper before the loops could index past the end of the shorter matrix.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    for (std::size_t j = 0; j < actual.size(); ++j) {
      EXPECT_NEAR(actual[i][j], expected[i][j], tolerance)
          << "at (" << i + 1 << "," << j + 1 << ")";
    }
  }
}

Dense identity(std::size_t n) {
  Dense m(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) m[i][i] = 1.0;
  return m;
}

// Correlation matrix of a first-order autoregressive series, rho^|i-j|:
// its inverse is tridiagonal, (1, 1+rho^2, ..., 1+rho^2, 1) on the diagonal
// and -rho beside it, over 1 - rho^2; its determinant is (1 - rho^2)^(n-1).
Dense ar1(int n, double rho) {
  Dense m(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[i][j] = std::pow(rho, std::abs(i - j));
  }
  return m;
}

// Holds for n of 2 or more and |rho| below 1. For n = 2 and rho = 0.5, q is 0.75, giving 4/3 on
// the diagonal and -2/3 beside it; the first row times the first column of the matrix is 4/3 - 1/3
// = 1.
Dense ar1_inverse(int n, double rho) {
  Dense m(n, std::vector<double>(n, 0.0));
  const double q = 1.0 - rho * rho;
  for (int i = 0; i < n; ++i) {
    m[i][i] = (i == 0 || i == n - 1 ? 1.0 : 1.0 + rho * rho) / q;
    if (i > 0) m[i][i - 1] = m[i - 1][i] = -rho / q;
  }
  return m;
}

// Block-diagonal matrix from square blocks.
Dense block_diagonal(const std::vector<Dense>& blocks) {
  std::size_t n = 0;
  for (const Dense& b : blocks) n += b.size();
  Dense m(n, std::vector<double>(n, 0.0));
  // Row and column at which the next block starts; it moves on by the order of each block placed.
  std::size_t at = 0;
  for (const Dense& b : blocks) {
    for (std::size_t i = 0; i < b.size(); ++i) {
      for (std::size_t j = 0; j < b.size(); ++j) m[at + i][at + j] = b[i][j];
    }
    at += b.size();
  }
  return m;
}

TEST_F(InverseTest, DiagonalInverse) {
  CDMATRIX a = from_dense({{4.0, 0.0}, {0.0, 1.0}}, "variances");
  CDMATRIX b;
  const auto [ifail, logdet] = UTL_INVERT_DIAG_CDM(ctx_, a, b);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(to_dense(a), (Dense{{0.25, 0.0}, {0.0, 1.0}}));
  EXPECT_EQ(to_dense(b), (Dense{{0.5, 0.0}, {0.0, 1.0}}));
  EXPECT_EQ(b.NNZ, 2);
  EXPECT_EQ(b.ICOL, (std::vector<int>{1, 2}));
  EXPECT_EQ(b.ARRAYNAME, "variancesSQR");
  EXPECT_EQ(a.ARRAYNAME, "variances");
  EXPECT_DOUBLE_EQ(logdet, std::log(4.0));

  CDMATRIX named = from_dense({{2.0}}, "W");
  UTL_INVERT_DIAG_CDM(ctx_, named, b);
  EXPECT_EQ(b.ARRAYNAME, "WSQRT");
}

TEST_F(InverseTest, DiagonalInverseFailsAtTheFirstValueNotPositive) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Dense a;
    double logdet;
  } cases[] = {
      {{{4.0, 0.0}, {0.0, 0.0}}, std::log(4.0)},
      {{{4.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, 2.0}}, std::log(4.0)},
      {{{nan, 0.0}, {0.0, 1.0}}, 0.0},
  };
  for (const auto& c : cases) {
    CDMATRIX a = from_dense(c.a);
    CDMATRIX b;
    const auto [ifail, logdet] = UTL_INVERT_DIAG_CDM(ctx_, a, b);
    EXPECT_EQ(ifail, 1);
    EXPECT_DOUBLE_EQ(logdet, c.logdet);
  }
}

TEST_F(InverseTest, DiagonalInverseAcceptsStoredZerosOffTheDiagonal) {
  CDMATRIX a;
  UTL_CONSTRUCTCDMATRIX(ctx_, 3, 2, 2, a);
  a.NNZ = 3;
  a.IPOS = {1, 2, 4};
  a.DVAL = {2.0, 0.0, 8.0};
  a.ICOL = {1, 3};
  CDMATRIX b;
  const auto [ifail, logdet] = UTL_INVERT_DIAG_CDM(ctx_, a, b);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(to_dense(a), (Dense{{0.5, 0.0}, {0.0, 0.125}}));
  EXPECT_DOUBLE_EQ(logdet, std::log(16.0));
}

TEST_F(InverseTest, ProgrammingErrorsStopWithTheirMessage) {
  CDMATRIX b;
  const double v[] = {1.0, 2.0};
  CDMATRIX wide;
  UTL_ARR2CDMATRIX_D(ctx_, 1, 2, v, wide);
  CDMATRIX correlated = from_dense({{1.0, 0.5}, {0.5, 1.0}});
  EXPECT_EQ(testing::console_of_stop([&] { UTL_INVERT_DIAG_CDM(ctx_, wide, b); }),
            "\n Programmer ERROR: \"A\" matrix not square in UTL_INVERT_DIAG_CDM\n");
  EXPECT_EQ(testing::console_of_stop([&] { UTL_INVERT_DIAG_CDM(ctx_, correlated, b); }),
            "\n Programmer ERROR: \"A\" matrix not diagonal in UTL_INVERT_DIAG_CDM\n");
  EXPECT_EQ(testing::console_of_stop([&] { UTL_SVD(ctx_, wide, b); }),
            "\n Programmer error: \"A\" matrix not square in UTL_SVD\n");
  EXPECT_EQ(testing::console_of_stop([&] { UTL_PREPINVERSE(ctx_, wide, b, "P"); }),
            " Programmer error: UTL_PREPINVERSE expecting square matrix as\n"
            " input, but NR not equal to NC for input CDMATRIX structure\n");
}

TEST_F(InverseTest, OrderOneThroughSvd) {
  CDMATRIX a = from_dense({{4.0}}, "single");
  CDMATRIX b;
  b.ARRAYNAME = "root";
  const auto [ifail, logdet] = UTL_SVD(ctx_, a, b);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(to_dense(a), (Dense{{0.25}}));
  EXPECT_EQ(to_dense(b), (Dense{{0.5}}));
  EXPECT_EQ(a.ARRAYNAME, "single");
  EXPECT_EQ(b.ARRAYNAME, "root");
  EXPECT_DOUBLE_EQ(logdet, std::log(4.0));
}

TEST_F(InverseTest, TwoByTwoEigenvaluesInQlOrder) {
  CDMATRIX e = from_dense({{2.0, 1.0}, {1.0, 2.0}});
  std::vector<double> d(2), off(2);
  UTL_TRIDIAG_CDM(ctx_, e, 2, d, off);
  UTL_SSVD2(ctx_, 2, d, off, e);
  EXPECT_DOUBLE_EQ(d[0], 1.0);
  EXPECT_DOUBLE_EQ(d[1], 3.0);
  // Columns are unit eigenvectors: A v = lambda v.
  const Dense vectors = to_dense(e);
  const Dense a = {{2.0, 1.0}, {1.0, 2.0}};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const double av = a[i][0] * vectors[0][j] + a[i][1] * vectors[1][j];
      EXPECT_NEAR(av, d[j] * vectors[i][j], 1e-15);
    }
  }

  CDMATRIX inverse = from_dense(a);
  CDMATRIX b;
  const auto [ifail, logdet] = UTL_SVD(ctx_, inverse, b);
  EXPECT_EQ(ifail, 0);
  EXPECT_NEAR(logdet, std::log(3.0), 1e-15);
  expect_near(to_dense(inverse), {{2.0 / 3, -1.0 / 3}, {-1.0 / 3, 2.0 / 3}}, 1e-15);
  expect_near(multiply(to_dense(b), to_dense(b)), to_dense(inverse), 1e-15);
  EXPECT_EQ(to_dense(b)[0][1], to_dense(b)[1][0]);
}

TEST_F(InverseTest, PrepInverseFindsTheBlocks) {
  const struct {
    const char* label;
    Dense a;
    std::vector<int> icol;  // of P, which shows the blocks
    int nnz;
  } cases[] = {
      {"2x2 block then two variances",
       block_diagonal({{{1.0, 0.5}, {0.5, 1.0}}, {{2.0}}, {{3.0}}}),
       {1, 3, 5, 6},
       6},
      {"two variances then a 3x3 block",
       block_diagonal({{{2.0}}, {{3.0}}, ar1(3, 0.5)}),
       {1, 2, 3, 6, 9},
       11},
      // Row 3 of column 1 reaches over column 2, which reaches nothing.
      {"a block reached through its first column only",
       {{1.0, 0.0, 0.2}, {0.0, 1.0, 0.0}, {0.2, 0.0, 1.0}},
       {1, 4, 7},
       9},
      // Only the upper triangle stored: every column is a block of one.
      {"upper triangle only", {{1.0, 0.5}, {0.0, 1.0}}, {1, 2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CDMATRIX a = from_dense(c.a, "cov");
    CDMATRIX p;
    UTL_PREPINVERSE(ctx_, a, p, "P");
    EXPECT_EQ(p.ARRAYNAME, "P");
    EXPECT_EQ(p.NNZ, c.nnz);
    EXPECT_EQ(p.IDIM, c.nnz);
    EXPECT_EQ(p.ICOL, c.icol);
    // Every value of A inside the blocks is kept; the blocks hold every position.
    const Dense full = to_dense(p);
    for (std::size_t i = 0; i < c.a.size(); ++i) {
      for (std::size_t j = 0; j < c.a.size(); ++j) {
        if (UTL_GETPOS_CDM(ctx_, p, static_cast<int>(i) + 1, static_cast<int>(j) + 1) > 0) {
          EXPECT_EQ(full[i][j], c.a[i][j]);
        }
      }
    }
    for (int k = 2; k <= p.NNZ; ++k) EXPECT_LT(p.IPOS[k - 2], p.IPOS[k - 1]);
  }
}

TEST_F(InverseTest, BlockDiagonalInverseAgainstKnownAnswers) {
  const double rho = 0.6;
  const Dense a = block_diagonal({ar1(2, 0.5), {{4.0}}, {{9.0}}, ar1(5, rho), {{2.0}}});
  const Dense expected =
      block_diagonal({ar1_inverse(2, 0.5), {{0.25}}, {{1.0 / 9}}, ar1_inverse(5, rho), {{0.5}}});
  CDMATRIX inverse = from_dense(a, "obs");
  CDMATRIX b;
  const auto [ifail, logdet] = UTL_SVD(ctx_, inverse, b);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(inverse.ARRAYNAME, "obs");
  EXPECT_EQ(b.ARRAYNAME, "");
  EXPECT_EQ(inverse.NNZ, 4 + 1 + 1 + 25 + 1);
  EXPECT_EQ(b.ICOL, inverse.ICOL);
  EXPECT_EQ(b.IPOS, inverse.IPOS);
  EXPECT_NEAR(logdet, std::log(0.75) + std::log(36.0) + 4 * std::log(1 - rho * rho) + std::log(2.0),
              1e-13);
  expect_near(to_dense(inverse), expected, 1e-13);
  expect_near(multiply(a, to_dense(inverse)), identity(a.size()), 1e-13);
  expect_near(multiply(to_dense(b), to_dense(b)), expected, 1e-13);
}

TEST_F(InverseTest, NotPositiveDefiniteLeavesAUnchanged) {
  const struct {
    const char* label;
    Dense a;
    double logdet;
  } cases[] = {
      // Eigenvalues -1 and 3, in that order: nothing is summed.
      {"negative first eigenvalue", {{1.0, 2.0}, {2.0, 1.0}}, 0.0},
      // Behind a first row the block is reflected once more, which turns the
      // order round: 3 comes first and is summed.
      {"indefinite block after a variance", block_diagonal({{{4.0}}, {{1.0, 2.0}, {2.0, 1.0}}}),
       std::log(4.0) + std::log(3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CDMATRIX a = from_dense(c.a, "cov");
    const CDMATRIX original = a;
    CDMATRIX b;
    b.ARRAYNAME = "WS";
    const auto [ifail, logdet] = UTL_SVD(ctx_, a, b);
    EXPECT_EQ(ifail, 1);
    EXPECT_NEAR(logdet, c.logdet, 1e-15);
    EXPECT_EQ(a.DVAL, original.DVAL);
    EXPECT_EQ(a.IPOS, original.IPOS);
    EXPECT_EQ(b.ARRAYNAME, "WS");
    for (int k = 1; k <= b.NNZ; ++k) EXPECT_EQ(b.DVAL[k - 1], 0.0);
    EXPECT_GT(b.NNZ, 0);
  }
}

// The zero eigenvalue of a singular block comes out of the round-off
// slightly positive or negative: at any scale, and in a block of three of
// rank two, the block counts as not positive definite. A block that is
// nearly singular but far above the round-off is inverted as before.
TEST_F(InverseTest, SingularBlocksAreNotPositiveDefinite) {
  const Dense ones = {{1.0, 1.0}, {1.0, 1.0}};
  auto scaled = [](Dense m, double c) {
    for (auto& row : m)
      for (double& v : row) v *= c;
    return m;
  };
  const struct {
    const char* label;
    Dense a;
  } singular[] = {
      {"ones", ones},
      {"ones times 1e-300", scaled(ones, 1e-300)},
      {"ones times 1e-150", scaled(ones, 1e-150)},
      {"ones times 1e150", scaled(ones, 1e150)},
      {"ones times 1e308", scaled(ones, 1e308)},
      {"rank two of three", {{1.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, {1.0, 1.0, 2.0}}},
      {"rank one of three", {{1.0, 2.0, 3.0}, {2.0, 4.0, 6.0}, {3.0, 6.0, 9.0}}},
      {"ones after a variance", block_diagonal({{{4.0}}, scaled(ones, 3.0)})},
  };
  for (const auto& c : singular) {
    SCOPED_TRACE(c.label);
    CDMATRIX a = from_dense(c.a, "cov");
    const CDMATRIX original = a;
    CDMATRIX b;
    const auto [ifail, logdet] = UTL_SVD(ctx_, a, b);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(a.DVAL, original.DVAL);
  }

  // Eigenvalues 2 - 1e-6 and 1e-6: the determinant is 1 - (1 - 1e-6)^2.
  CDMATRIX a = from_dense({{1.0, 1.0 - 1e-6}, {1.0 - 1e-6, 1.0}}, "cov");
  CDMATRIX b;
  const auto [ifail, logdet] = UTL_SVD(ctx_, a, b);
  EXPECT_EQ(ifail, 0);
  EXPECT_NEAR(logdet, std::log(2e-6 - 1e-12), 1e-8);
}

TEST_F(InverseTest, QlStopsAfterThirtyIterations) {
  CDMATRIX e = from_dense({{1.0, 0.0}, {0.0, 1.0}});
  CDMATRIX p;
  UTL_PREPINVERSE(ctx_, e, p, "");
  std::vector<double> d = {std::numeric_limits<double>::quiet_NaN(), 1.0};
  std::vector<double> off = {0.0, 1.0};
  const std::string console = testing::console_of_stop([&] { UTL_SSVD2(ctx_, 2, d, off, p); });
  EXPECT_EQ(console,
            "\n"
            " ERROR: Too many iterations in UTL_SSVD2 when calculating eigenvalues.  Check\n"
            " for parameter values outside of their physical limits.  Adjust program control\n"
            " parameters to avoid this condition.  For example, log transform parameters\n"
            " that cannot be negative.\n"
            "\n"
            " Error in UTL_SSVD2\n");
}

}  // namespace
}  // namespace kalvorin

namespace kalvorin {
namespace {

// UTL_SVD of C (named "cov"), what it leaves in A and B.
struct Svd {
  CDMATRIX a;
  CDMATRIX b;
  int ifail = -1;
  double logdet = 0.0;
};
Svd svd(const Dense& c) {
  SystemEnv env;
  RunContext ctx(env);
  Svd result;
  result.a = from_dense(c, "cov");
  const MatrixInversion inversion = UTL_SVD(ctx, result.a, result.b);
  result.ifail = inversion.ifail;
  result.logdet = inversion.logdet;
  return result;
}

// Units do not decide regularity: variances twenty-four orders of magnitude
// apart with a small correlation form a regular block, and its weights
// whiten it. The same variances with correlation one are singular.
TEST_F(InverseTest, MixedUnitsAreJudgedOnTheCorrelations) {
  const Dense c = {{1e-7, -3e-9}, {-3e-9, 2.5e17}};
  const Svd regular = svd(c);
  ASSERT_EQ(regular.ifail, 0);
  // det = 1e-7 * 2.5e17 - 9e-18; the inverse is adj(C) / det.
  const double det = 2.5e10 - 9e-18;
  EXPECT_NEAR(regular.logdet, std::log(det), 1e-12);
  const Dense inverse = to_dense(regular.a);
  EXPECT_NEAR(inverse[0][0] / (2.5e17 / det), 1.0, 1e-9);
  EXPECT_NEAR(inverse[1][1] / (1e-7 / det), 1.0, 1e-9);
  const Dense w = to_dense(regular.b);
  expect_near(multiply(multiply(w, c), w), identity(2), 1e-9);

  const double r = std::sqrt(1e-7) * std::sqrt(2.5e17);
  for (double correlation : {1.0, -1.0}) {
    SCOPED_TRACE(correlation);
    const Dense s = {{1e-7, correlation * r}, {correlation * r, 2.5e17}};
    const Svd singular = svd(s);
    EXPECT_EQ(singular.ifail, 1);
    EXPECT_EQ(singular.a.DVAL, from_dense(s, "cov").DVAL);
  }
}

// Correlations of 1 - 1e-11 along a block of three are regular in exact
// arithmetic and above the round-off bound, but the decomposition keeps too
// few digits of the smallest eigenvalue for its weights to whiten the block
// (W C W is 1e-5 off the identity): refused. At 1 - 1e-7 the weights whiten
// it to 4e-9 and are kept.
TEST_F(InverseTest, WeightsThatDoNotWhitenTheBlockAreRefused) {
  for (const auto& [gap, expected] : {std::pair{1e-11, 1}, std::pair{1e-7, 0}}) {
    SCOPED_TRACE(gap);
    const double r = 1.0 - gap;
    const Dense c = {{1.0, r, r * r}, {r, 1.0, r}, {r * r, r, 1.0}};
    const Svd result = svd(c);
    EXPECT_EQ(result.ifail, expected);
    if (expected == 0) {
      const Dense w = to_dense(result.b);
      expect_near(multiply(multiply(w, c), w), identity(3), kWhiteningTolerance);
    }
  }
}

}  // namespace
}  // namespace kalvorin
