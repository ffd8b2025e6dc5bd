// The symmetry check of square compressed matrices.
#include "matrix/symmetry.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/run_context.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using Dense = std::vector<std::vector<double>>;  // [row][column], 0-based

CDMATRIX from_dense(const Dense& m) {
  const int n = static_cast<int>(m.size());
  std::vector<double> column_major(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) column_major[i + static_cast<std::size_t>(j) * n] = m[i][j];
  testing::TestContext t;
  CDMATRIX a;
  UTL_ARR2CDMATRIX_D(t.ctx, n, n, column_major, a);
  return a;
}

TEST(SymmetryTest, TheFirstElementThatDiffersFromItsMirror) {
  const struct {
    const char* label;
    Dense a;
    int row;  // 0: symmetric
    int col;
  } cases[] = {
      {"symmetric", {{4.0, 1.0, 0.5}, {1.0, 3.0, 0.0}, {0.5, 0.0, 2.0}}, 0, 0},
      {"within a relative 1e-8", {{1.0, 1.0}, {1.0 + 5e-9, 1.0}}, 0, 0},
      {"beyond a relative 1e-8", {{1.0, 1.0}, {1.0 + 2e-8, 1.0}}, 2, 1},
      {"small values compared relatively", {{1e-200, 3e-210}, {3.1e-210, 1e-200}}, 2, 1},
      {"a mirror that is not stored", {{1.0, 0.0}, {0.3, 1.0}}, 2, 1},
      // Column 1 is checked before column 2, and (3, 1) is the first
      // position of column 1 to differ although only (1, 3) is stored.
      {"the first in column-major order",
       {{1.0, 0.0, 3.0}, {0.0, 1.0, 5.0}, {0.0, 6.0, 1.0}},
       3,
       1},
      {"a difference in the last column",
       {{1.0, 2.0, 0.0}, {2.0, 1.0, 5.0}, {0.0, 6.0, 1.0}},
       3,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<MatrixElement> found = first_asymmetric_element(from_dense(c.a));
    EXPECT_EQ(found.has_value(), c.row != 0);
    EXPECT_EQ(found.value_or(MatrixElement{}).row, c.row);
    EXPECT_EQ(found.value_or(MatrixElement{}).col, c.col);
  }
}

// A stored zero is the same as an element that is not stored.
TEST(SymmetryTest, AStoredZeroMatchesAMissingMirror) {
  testing::TestContext t;
  CDMATRIX a;
  UTL_CONSTRUCTCDMATRIX(t.ctx, 3, 2, 2, a);
  a.IPOS = {1, 2, 4};
  a.DVAL = {1.0, 0.0, 1.0};
  a.ICOL = {1, 3};
  a.NNZ = 3;
  EXPECT_FALSE(first_asymmetric_element(a).has_value());
}

}  // namespace
}  // namespace kalvorin
