// Random trajectories and the map between the unit cube and the ranges.
#include "screening/morris_design.h"

#include <cmath>
#include <utility>

namespace kalvorin {

std::uint64_t DesignRandom::below(std::uint64_t n) {
  // Draws below 2^64 mod N are refused, so that the ones kept cover every
  // residue equally often.
  const std::uint64_t refused = (0 - n) % n;
  // With N = 3, 2^64 mod 3 is 1, so only a draw of 0 is repeated; with N a power of two nothing is
  // refused and one draw is enough.
  std::uint64_t x = engine_();
  while (x < refused) x = engine_();
  return x % n;
}

std::vector<Trajectory> make_trajectories(int nadj, int r, int levels, std::uint64_t seed) {
  DesignRandom random(seed);
  const auto n = static_cast<std::size_t>(nadj);
  // Lower levels stay in the bottom half so that the jump cannot leave the grid: with 4 levels low
  // is 0 or 1, and low + 2 is at most 3.
  const auto lower_levels = static_cast<std::uint64_t>(levels / 2);
  std::vector<Trajectory> design(static_cast<std::size_t>(r));
  for (Trajectory& t : design) {
    t.low.resize(n);
    t.down.resize(n);
    t.order.resize(n);
    // The order of these loops is part of the result: all draws come from one engine, so moving or
    // adding one changes the design a seed gives.
    for (int& low : t.low) low = static_cast<int>(random.below(lower_levels));
    for (std::size_t k = 0; k < n; ++k) t.down[k] = random.below(2) == 1;
    for (std::size_t k = 0; k < n; ++k) t.order[k] = static_cast<int>(k);
    for (std::size_t k = n; k > 1; --k) std::swap(t.order[k - 1], t.order[random.below(k)]);
  }
  return design;
}

// Carries one row along and appends a copy after each move. With 4 levels, low (0, 1), down (true,
// false) and order (1, 0), the rows are (2, 1), (2, 3), (0, 3).
std::vector<int> trajectory_levels(const Trajectory& t, int levels) {
  const std::size_t n = t.low.size();
  const int jump = levels / 2;
  std::vector<int> row(n);
  for (std::size_t k = 0; k < n; ++k) row[k] = t.low[k] + (t.down[k] ? jump : 0);
  std::vector<int> points;
  points.reserve((n + 1) * n);
  points.insert(points.end(), row.begin(), row.end());
  for (int k : t.order) {
    const auto i = static_cast<std::size_t>(k);
    row[i] += t.down[i] ? -jump : jump;
    points.insert(points.end(), row.begin(), row.end());
  }
  return points;
}

double value_at(const ParameterRange& range, double x) {
  // The ends are the bounds themselves, not a rounding of them.
  if (x <= 0.0) return range.lower;
  if (x >= 1.0) return range.upper;
  if (range.log) {
    const double low = std::log(range.lower);
    return std::exp(low + x * (std::log(range.upper) - low));
  }
  return range.lower + x * (range.upper - range.lower);
}

// Nothing is clamped here, so a value outside the bounds gives a coordinate outside [0, 1]. The
// bounds must differ, and be positive for a log range: 1 in 0.01 .. 100 gives 0.5.
double coordinate_of(const ParameterRange& range, double value) {
  if (range.log) {
    const double low = std::log(range.lower);
    return (std::log(value) - low) / (std::log(range.upper) - low);
  }
  return (value - range.lower) / (range.upper - range.lower);
}

}  // namespace kalvorin
