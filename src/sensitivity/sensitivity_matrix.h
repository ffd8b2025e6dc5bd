// The sensitivities of every dependent to every adjustable parameter, owned
// by the control loop and filled by the sensitivity subsystem.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_MATRIX_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_MATRIX_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

namespace kalvorin {

// NADJ rows x NDEP columns, dense, row-major; indices from 1 as elsewhere:
// entry (k, j) is the derivative of the simulated value of dependent j with
// respect to adjustable parameter k.
class SensitivityMatrix {
 public:
  SensitivityMatrix() = default;
  SensitivityMatrix(int nadj, int ndep) { resize(nadj, ndep); }

  // Sizes the matrix once; every entry 0.0.
  void resize(int nadj, int ndep) {
    resize_unset(nadj, ndep);
    fill(0.0);
  }
  // Sizes it without setting any entry (nor touching its memory), for an
  // owner that fills it before anything reads it.
  void resize_unset(int nadj, int ndep) {
    nadj_ = std::max(nadj, 0);
    ndep_ = std::max(ndep, 0);
    size_ = static_cast<std::size_t>(nadj_) * static_cast<std::size_t>(ndep_);
    values_ = std::make_unique_for_overwrite<double[]>(size_);
  }
  void fill(double value) { std::fill(values_.get(), values_.get() + size_, value); }

  int nadj() const { return nadj_; }
  int ndep() const { return ndep_; }

  double& operator()(int k, int j) { return values_[index(k, j)]; }
  double operator()(int k, int j) const { return values_[index(k, j)]; }

  // Row k: the sensitivities of all dependents to adjustable parameter k.
  std::span<double> row(int k) {
    return {values_.get() + index(k, 1), static_cast<std::size_t>(ndep_)};
  }
  // Every entry, row after row.
  std::span<const double> all() const { return {values_.get(), size_}; }
  std::span<const double> row(int k) const {
    return {values_.get() + index(k, 1), static_cast<std::size_t>(ndep_)};
  }

 private:
  std::size_t index(int k, int j) const {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ndep_) +
           static_cast<std::size_t>(j - 1);
  }

  int nadj_ = 0;
  int ndep_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<double[]> values_;
};

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_MATRIX_H_
