// Tests of residuals, weighted residuals and the residual table.
#include "dependents/residuals.h"

#include <cmath>

#include "dependents_fixture.h"

namespace kalvorin {
namespace {

// Checks residuals and their table with weight matrices small enough to work out by hand: a
// diagonal one, one with a correlated pair, and none at all. Each test computes the residuals
// first and then passes the same vectors to the table writer, so the printed numbers and the sum
// of squares also depend on the first step. The observed values are kept in the fixture class and
// are set by each test before its calls.
class ResidualsTest : public DependentsTest {
 protected:
  std::vector<double> observed_;  // of the observations of the next residuals
  // Square matrix of order N from its elements, column by column.
  CDMATRIX square(int n, const std::vector<double>& columns) {
    CDMATRIX m;
    UTL_ARR2CDMATRIX_D(ctx(), n, n, columns, m);
    return m;
  }
};

// The fixed lines of the table, kept apart from the tests because the full comparisons share them.
// The blanks are part of what is tested.
const char* const kTitle =
    " OBSERVED AND MODEL-CALCULATED VALUES, WITH RESIDUALS AND WEIGHTED RESIDUALS:";
const char* const kHeader1 =
    " OBSERVATION             OBSERVED     MODEL-CALC.                  WEIGHTED";
const char* const kHeader2 =
    "    NAME                  VALUE         VALUE        RESIDUAL      RESIDUAL";
const char* const kRule =
    " --------------------  ------------  ------------  ------------  ------------";

TEST_F(ResidualsTest, DiagonalWeightsScaleEachResidual) {
  const std::vector<std::string> names = {"h1", "h2", "same"};
  observed_ = {10.0, 5.0, 4.0};
  // The diagonal holds square roots of weights: the second residual, 5.0 - 5.5 = -0.5, becomes
  // -0.5 x 2 = -1.
  const CDMATRIX ws = square(3, {0.5, 0, 0, 0, 2.0, 0, 0, 0, 1.0});
  const std::vector<double> simulated = {9.0, 5.5, 4.0};
  std::vector<double> residuals, weighted;
  DEP_UEV_RESIDUALS(ctx(), observed_, simulated, ws, residuals, weighted);
  EXPECT_EQ(residuals, (std::vector<double>{1.0, -0.5, 0.0}));
  EXPECT_EQ(weighted, (std::vector<double>{0.5, -1.0, 0.0}));

  DEP_UEV_WRITERESIDUALS(ctx(), IOUT, names, observed_, simulated, residuals, weighted);
  // The whole output is compared, so an extra or missing line fails as well. Numbers carry five
  // significant digits and end in four blanks, which the strings must keep.
  const std::vector<std::string> expected = {
      "",
      "",
      kTitle,
      "",
      kHeader1,
      kHeader2,
      kRule,
      " h1                      10.000        9.0000        1.0000       0.50000    ",
      " h2                      5.0000        5.5000      -0.50000       -1.0000    ",
      " same                    4.0000        4.0000        0.0000        0.0000    ",
      "",
      " SUM OF SQUARED, WEIGHTED RESIDUALS =   1.2500    ",
  };
  EXPECT_EQ(output_lines(), expected);
}

TEST_F(ResidualsTest, CorrelatedBlockMixesTheResidualsOfItsMembers) {
  // The inverse square root of [[2, 1], [1, 2]] is [[a, b], [b, a]] with
  // a = (1 + 1/sqrt 3) / 2 and b = (-1 + 1/sqrt 3) / 2, behind one
  // uncorrelated observation of variance 0.25.
  const double r3 = 1.0 / std::sqrt(3.0);
  const double a = (1.0 + r3) / 2.0;
  const double b = (-1.0 + r3) / 2.0;
  const std::vector<std::string> names = {"u1", "c1", "c2"};
  observed_ = {1.25, 3.0, 4.0};
  // The first element is 1 / sqrt(0.25) = 2. The zeros beside it keep u1 out of the pair, and as
  // the matrix is symmetric, listing it by columns or by rows gives the same.
  const CDMATRIX ws = square(3, {2.0, 0, 0, 0, a, b, 0, b, a});
  const std::vector<double> simulated = {1.0, 2.0, 2.0};
  std::vector<double> residuals, weighted;
  DEP_UEV_RESIDUALS(ctx(), observed_, simulated, ws, residuals, weighted);
  // Exact comparison works because these values and their differences have exact binary forms; the
  // weighted ones contain sqrt 3 and need a tolerance.
  EXPECT_EQ(residuals, (std::vector<double>{0.25, 1.0, 2.0}));
  ASSERT_EQ(weighted.size(), 3u);
  EXPECT_DOUBLE_EQ(weighted[0], 0.5);
  // a x 1 + b x 2 and b x 1 + a x 2.
  EXPECT_NEAR(weighted[1], (std::sqrt(3.0) - 1.0) / 2.0, 1e-14);
  // With r = 1/sqrt 3, a + 2b = (3r - 1) / 2 and b + 2a = (3r + 1) / 2, and 3r is sqrt 3. That
  // gives the 0.36603 and 1.3660 printed below.
  EXPECT_NEAR(weighted[2], (std::sqrt(3.0) + 1.0) / 2.0, 1e-14);

  DEP_UEV_WRITERESIDUALS(ctx(), IOUT, names, observed_, simulated, residuals, weighted);
  const std::vector<std::string> lines = output_lines();
  // Seven lines of title, header and rule, three rows, a blank and the sum; c1 is therefore at
  // index 8.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[8],
            " c1                      3.0000        2.0000        1.0000       0.36603    ");
  EXPECT_EQ(lines[9],
            " c2                      4.0000        2.0000        2.0000        1.3660    ");
  // 0.25 + r' inverse(A) r = 0.25 + 2.
  EXPECT_EQ(lines[11], " SUM OF SQUARED, WEIGHTED RESIDUALS =   2.2500    ");
}

// The weight matrix stays as constructed, which is allowed because the product is skipped for zero
// observations. The header and the sum are still written.
TEST_F(ResidualsTest, NoObservationsGiveAnEmptyTableAndAZeroSum) {
  observed_.clear();
  CDMATRIX ws;
  std::vector<double> residuals, weighted;
  DEP_UEV_RESIDUALS(ctx(), observed_, {}, ws, residuals, weighted);
  EXPECT_TRUE(residuals.empty());
  DEP_UEV_WRITERESIDUALS(ctx(), IOUT, {}, observed_, {}, residuals, weighted);
  const std::vector<std::string> expected = {
      "",    "",       kTitle,
      "",    kHeader1, kHeader2,
      kRule, "",       " SUM OF SQUARED, WEIGHTED RESIDUALS =   0.0000    ",
  };
  EXPECT_EQ(output_lines(), expected);
}

}  // namespace
}  // namespace kalvorin
