// The design of the elementary-effects screening: random one-at-a-time
// trajectories on a grid of levels in the unit cube of the adjustable
// parameters' ranges, and the map between the cube and parameter values.
// The random numbers come from std::mt19937_64, which the language fixes bit
// for bit, through our own map to integers, so that one seed gives one
// design on every platform.
#ifndef KALVORIN_SCREENING_MORRIS_DESIGN_H_
#define KALVORIN_SCREENING_MORRIS_DESIGN_H_

#include <cstdint>
#include <random>
#include <vector>

#include "screening/morris_options.h"

namespace kalvorin {

// Uniform integers from a seeded std::mt19937_64.
class DesignRandom {
 public:
  explicit DesignRandom(std::uint64_t seed) : engine_(seed) {}
  // A uniform integer in [0, N), without the bias of a plain modulo.
  // requires: N > 0.
  std::uint64_t below(std::uint64_t n);

 private:
  std::mt19937_64 engine_;
};

// One trajectory of NADJ + 1 points. Parameter k moves between the levels
// low[k] and low[k] + LEVELS / 2 (a step of Delta = LEVELS / (2 (LEVELS - 1))
// in the cube); it starts at the upper one when it steps down.
struct Trajectory {
  std::vector<int> low;    // NADJ levels, each below LEVELS / 2
  std::vector<bool> down;  // NADJ: the step goes from the upper level to the lower
  std::vector<int> order;  // NADJ: the parameter (from 0) moved at step s + 1
};

// R trajectories for NADJ parameters on LEVELS levels. Draws, trajectory by
// trajectory: the NADJ lower levels, the NADJ directions, then the order (a
// Fisher-Yates shuffle). requires: LEVELS even and at least 2.
std::vector<Trajectory> make_trajectories(int nadj, int r, int levels, std::uint64_t seed);

// The levels (0 .. LEVELS - 1) of every parameter at each point of T:
// (NADJ + 1) rows of NADJ, row s after s steps.
std::vector<int> trajectory_levels(const Trajectory& t, int levels);

// The step between two neighbouring points in the cube.
inline double morris_delta(int levels) { return levels / (2.0 * (levels - 1)); }

// The value of the parameter at cube coordinate X (0 the lower bound, 1 the
// upper); log-transformed parameters are spaced evenly in the logarithm.
double value_at(const ParameterRange& range, double x);

// The cube coordinate of VALUE: the inverse of value_at.
double coordinate_of(const ParameterRange& range, double value);

}  // namespace kalvorin

#endif  // KALVORIN_SCREENING_MORRIS_DESIGN_H_
