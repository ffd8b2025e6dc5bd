// Running statistics of the elementary effects.
#include "screening/morris_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kalvorin {

// The sizes of squares_ and absolute_ are read from mean_, so mean_ must stay declared before
// them.
EffectTable::EffectTable(int nadj, int series)
    : series_(series),
      count_(static_cast<std::size_t>(nadj), 0),
      mean_(static_cast<std::size_t>(nadj) * static_cast<std::size_t>(series), 0.0),
      squares_(mean_.size(), 0.0),
      absolute_(mean_.size(), 0.0) {}

// Both spans must hold at least series_ values, and STEP must be nonzero and carry the sign of the
// move.
void EffectTable::add(int k, std::span<const double> before, std::span<const double> after,
                      double step) {
  // One division per trajectory instead of two per output: this loop runs
  // over every observation for every model run.
  const double share = 1.0 / ++count_[static_cast<std::size_t>(k)];
  const std::size_t first = at(k, 0);
  for (std::size_t j = 0; j < static_cast<std::size_t>(series_); ++j) {
    const double effect = (after[j] - before[j]) / step;
    double& mean = mean_[first + j];
    const double from_old = effect - mean;
    mean += from_old * share;
    // Multiplies the deviation from the old mean by that from the new one. Effects 1, -3, 2 add 0,
    // 8 and 6, and 14 / 2 gives a variance of 7.
    squares_[first + j] += from_old * (effect - mean);
    absolute_[first + j] += (std::fabs(effect) - absolute_[first + j]) * share;
  }
}

EffectSummary EffectTable::summary(int k, int output) const {
  const int n = count_[static_cast<std::size_t>(k)];
  const std::size_t i = at(k, output);
  // Before any effect is added the means read 0, and only the NaN sigma hints that there is no
  // data.
  EffectSummary s{mean_[i], absolute_[i], std::numeric_limits<double>::quiet_NaN()};
  if (n > 1) s.sigma = std::sqrt(squares_[i] / (n - 1));
  return s;
}

std::vector<int> ranks_largest_first(const std::vector<double>& values) {
  std::vector<int> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double x = values[static_cast<std::size_t>(a)];
    const double y = values[static_cast<std::size_t>(b)];
    // Two NaNs compare as equal, which keeps the ordering consistent as the sort requires. Values
    // (2, NaN, 2, 5) sort to indices 3, 0, 2, 1 and so get ranks 2, 4, 3, 1.
    if (std::isnan(y)) return !std::isnan(x);
    return x > y;
  });
  std::vector<int> rank(values.size());
  for (std::size_t r = 0; r < order.size(); ++r)
    rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r) + 1;
  return rank;
}

}  // namespace kalvorin
