// Array elements gathered as they are read, and the matrix built from them.
#include "matrix/array_elements.h"

#include <algorithm>

namespace kalvorin {

void ArrayElements::set_constant(double value) {
  elements_.clear();
  background_ = value;
}

void ArrayElements::scale(double multiplier) {
  background_ *= multiplier;
  for (Element& element : elements_) element.value *= multiplier;
  // A product that underflows to zero is no longer stored.
  std::erase_if(elements_, [](const Element& element) { return element.value == 0.0; });
}

void ArrayElements::expand(std::span<double> array) const {
  std::fill_n(array.begin(), size(), background_);
  for (const Element& element : elements_)
    array[static_cast<std::size_t>(element.position - 1)] = element.value;
}

void ArrayElements::to_matrix(RunContext& ctx, CDMATRIX& a, std::string_view name) const {
  if (background_ != 0.0 || nr_ < 1 || nc_ < 1) {
    // Every element may be stored (or the shape holds none, which the
    // builder reports): the full array is what the matrix holds.
    std::vector<double> array(size());
    expand(array);
    UTL_ARR2CDMATRIX_D(ctx, nr_, nc_, array, a, 1, name);
    return;
  }
  // Rows arrived in order, so within a column the rows ascend: placing the
  // elements column by column in arrival order sorts them by position.
  const int n = static_cast<int>(elements_.size());
  UTL_CONSTRUCTCDMATRIX(ctx, std::max(n, 1), nr_, nc_, a, name);
  std::vector<int> next(static_cast<std::size_t>(nc_) + 1, 0);
  for (const Element& element : elements_) ++next[position_col(element.position, nr_)];
  for (int col = 1; col <= nc_; ++col) next[col] += next[col - 1];
  // next[col - 1] is now the number of elements before column col.
  for (int col = 1; col <= nc_; ++col)
    if (next[col] > next[col - 1]) a.ICOL[col - 1] = next[col - 1] + 1;
  for (const Element& element : elements_) {
    const int k = next[position_col(element.position, nr_) - 1]++;
    a.IPOS[k] = element.position;
    a.DVAL[k] = element.value;
  }
  a.NNZ = n;
  if (n == 0) a.IPOS[0] = 1;
}

}  // namespace kalvorin
