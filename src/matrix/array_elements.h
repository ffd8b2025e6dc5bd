// The elements of an array read from a matrix file, kept as they arrive:
// only the nonzero ones, so that storage grows with the values a file gives
// and not with the shape its dimension line claims.
#ifndef KALVORIN_MATRIX_ARRAY_ELEMENTS_H_
#define KALVORIN_MATRIX_ARRAY_ELEMENTS_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "matrix/cd_matrix.h"

namespace kalvorin {

class ArrayElements {
 public:
  // An NR x NC array of zeros.
  ArrayElements(int nr, int nc) : nr_(nr), nc_(nc) {}

  int rows() const { return nr_; }
  int columns() const { return nc_; }
  // Elements in the whole array.
  std::size_t size() const {
    return static_cast<std::size_t>(nr_ > 0 ? nr_ : 0) *
           static_cast<std::size_t>(nc_ > 0 ? nc_ : 0);
  }

  // Element (ROW, COL) as read. Rows come in order and, within a row, the
  // columns in ascending order.
  void add(int row, int col, double value) {
    if (value != 0.0) elements_.push_back({position_of(row, col, nr_), value});
  }

  // Every element VALUE: a constant array.
  void set_constant(double value);

  // Every element multiplied by MULTIPLIER.
  void scale(double multiplier);

  // The column-major array of all elements. requires: ARRAY holds size().
  void expand(std::span<double> array) const;

  // A := the matrix of the nonzero elements with capacity 1 and NAME, as
  // UTL_ARR2CDMATRIX_D builds it from the full array.
  void to_matrix(RunContext& ctx, CDMATRIX& a, std::string_view name) const;

 private:
  struct Element {
    std::int64_t position;
    double value;
  };

  int nr_;
  int nc_;
  // The value of every element not in elements_: 0, unless the array is
  // constant or a multiplier that is not finite made its zeros NaN.
  double background_ = 0.0;
  std::vector<Element> elements_;  // in the order read, nonzero values only
};

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_ARRAY_ELEMENTS_H_
