// Symmetry of a compressed matrix: each column is set beside the row of the
// same number, both in ascending order, so the check costs one pass over
// the stored entries.
#include "matrix/symmetry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kalvorin {

namespace {

bool differ(double u, double v) {
  return std::fabs(u - v) > kSymmetryTolerance * std::max(std::fabs(u), std::fabs(v));
}

struct Cell {
  int index;  // row within a column, or column within a row
  double value;
};

}  // namespace

std::optional<MatrixElement> first_asymmetric_element(const CDMATRIX& a) {
  const int n = a.NR;
  // The entries by row: a counting sort of the column-major entries keeps
  // each row's columns in ascending order.
  std::vector<int> row_start(static_cast<std::size_t>(n) + 1, 0);
  for_each_entry(a, [&](int, int r, int) { ++row_start[r]; });
  for (int r = 1; r <= n; ++r) row_start[r] += row_start[r - 1];
  std::vector<Cell> by_row(static_cast<std::size_t>(a.NNZ));
  std::vector<int> next(row_start.begin(), row_start.end() - 1);
  std::vector<Cell> by_column(static_cast<std::size_t>(a.NNZ));
  std::vector<int> column_start(static_cast<std::size_t>(n) + 1, 0);
  for_each_entry(a, [&](int k, int r, int c) {
    by_row[next[r - 1]++] = {c, a.DVAL[k - 1]};
    by_column[k - 1] = {r, a.DVAL[k - 1]};
    column_start[c] = k;
  });
  // column_start[c] holds the last entry of column c, or 0: make it the end.
  for (int c = 1; c <= n; ++c) column_start[c] = std::max(column_start[c], column_start[c - 1]);

  for (int c = 1; c <= n; ++c) {
    // Column c's entries (i, c) against row c's entries (c, i).
    std::size_t i = static_cast<std::size_t>(column_start[c - 1]);
    const std::size_t i_end = static_cast<std::size_t>(column_start[c]);
    std::size_t j = static_cast<std::size_t>(row_start[c - 1]);
    const std::size_t j_end = static_cast<std::size_t>(row_start[c]);
    while (i < i_end || j < j_end) {
      const int in_column = i < i_end ? by_column[i].index : n + 1;
      const int in_row = j < j_end ? by_row[j].index : n + 1;
      const int at = std::min(in_column, in_row);
      const double down = in_column == at ? by_column[i++].value : 0.0;
      const double across = in_row == at ? by_row[j++].value : 0.0;
      if (at != c && differ(down, across)) return MatrixElement{at, c};
    }
  }
  return std::nullopt;
}

}  // namespace kalvorin
