// The elementary effects of the screening and their statistics over the
// trajectories: mean, mean of absolute values and standard deviation, kept
// as running sums so that no trajectory's runs are held after it is done.
#ifndef KALVORIN_SCREENING_MORRIS_EFFECTS_H_
#define KALVORIN_SCREENING_MORRIS_EFFECTS_H_

#include <span>
#include <vector>

namespace kalvorin {

struct EffectSummary {
  double mu = 0.0;       // mean effect
  double mu_star = 0.0;  // mean of the absolute effects
  double sigma = 0.0;    // standard deviation, r - 1 in the denominator; NaN below 2 effects
};

// The effects of NADJ parameters on SERIES outputs each (the objective
// function, or every observation).
class EffectTable {
 public:
  EffectTable(int nadj, int series);

  // One more effect of parameter K (from 0) on every output:
  // (AFTER - BEFORE) / STEP, STEP the move in the unit cube.
  void add(int k, std::span<const double> before, std::span<const double> after, double step);

  EffectSummary summary(int k, int output) const;
  int series() const { return series_; }

 private:
  std::size_t at(int k, int output) const {
    return static_cast<std::size_t>(k) * static_cast<std::size_t>(series_) +
           static_cast<std::size_t>(output);
  }
  int series_;
  std::vector<int> count_;  // effects added, per parameter
  // Running mean and sum of squared deviations (Welford), and the running
  // mean of absolute values; parameter k's outputs contiguous.
  std::vector<double> mean_, squares_, absolute_;
};

// The rank of each value, 1 for the largest; NaN ranks last, ties keep
// their order.
std::vector<int> ranks_largest_first(const std::vector<double>& values);

}  // namespace kalvorin

#endif  // KALVORIN_SCREENING_MORRIS_EFFECTS_H_
