#include "screening/morris_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kalvorin {
namespace {

// The draws must be the same on every platform: the engine is fixed by the
// language (its 10000th output from the default seed is 9981545732273789042)
// and the map to integers is our own. Expected values from an independent
// Python implementation of the engine and of the rejection rule.
TEST(DesignRandom, DrawsAreFixedBitForBit) {
  std::mt19937_64 engine;
  engine.discard(9999);
  EXPECT_EQ(engine(), 9981545732273789042ull);

  DesignRandom random(1);
  EXPECT_EQ(random.below(2), 0u);
  EXPECT_EQ(random.below(3), 0u);
  EXPECT_EQ(random.below(7), 4u);
  EXPECT_EQ(random.below(1000000007), 235775340u);
}

TEST(MorrisDesign, TrajectoriesAreFixedBySeed) {
  struct Case {
    int nadj, r, levels;
    std::uint64_t seed;
    std::vector<std::vector<int>> low, order;
    std::vector<std::vector<bool>> down;
  };
  // From the Python oracle above, drawing low levels, directions, then the
  // shuffle, trajectory by trajectory.
  const Case cases[] = {
      {5,
       3,
       4,
       1,
       {{0, 0, 0, 0, 0}, {0, 1, 1, 0, 1}, {0, 0, 1, 1, 1}},
       {{0, 4, 2, 3, 1}, {3, 1, 0, 4, 2}, {1, 3, 2, 0, 4}},
       {{true, false, true, false, false},
        {false, true, true, false, true},
        {false, false, false, false, true}}},
      {4, 1, 6, 20270101, {{0, 2, 1, 2}}, {{3, 2, 1, 0}}, {{true, false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::vector<Trajectory> design = make_trajectories(c.nadj, c.r, c.levels, c.seed);
    ASSERT_EQ(design.size(), c.low.size());
    for (std::size_t t = 0; t < design.size(); ++t) {
      EXPECT_EQ(design[t].low, c.low[t]);
      EXPECT_EQ(design[t].order, c.order[t]);
      EXPECT_EQ(design[t].down, c.down[t]);
    }
  }
}

// Every point differs from the one before in one parameter, by LEVELS / 2
// levels, every parameter moves exactly once, and no level leaves the grid.
TEST(MorrisDesign, EachStepMovesOneParameterAcrossHalfTheGrid) {
  for (int levels : {2, 4, 6, 10}) {
    for (int nadj : {1, 2, 7}) {
      SCOPED_TRACE(std::to_string(levels) + " levels, " + std::to_string(nadj) + " parameters");
      const auto n = static_cast<std::size_t>(nadj);
      for (const Trajectory& t : make_trajectories(nadj, 20, levels, 99)) {
        const std::vector<int> points = trajectory_levels(t, levels);
        ASSERT_EQ(points.size(), (n + 1) * n);
        for (int level : points) {
          EXPECT_GE(level, 0);
          EXPECT_LT(level, levels);
        }
        std::set<std::size_t> moved;
        for (std::size_t s = 0; s < n; ++s) {
          std::vector<std::size_t> changed;
          for (std::size_t k = 0; k < n; ++k) {
            const int before = points[s * n + k], after = points[(s + 1) * n + k];
            if (before == after) continue;
            changed.push_back(k);
            EXPECT_EQ(std::abs(after - before), levels / 2);
            EXPECT_EQ(after < before, static_cast<bool>(t.down[k]));
          }
          ASSERT_EQ(changed.size(), 1u);
          EXPECT_EQ(changed[0], static_cast<std::size_t>(t.order[s]));
          moved.insert(changed[0]);
        }
        EXPECT_EQ(moved.size(), n);
      }
    }
  }
}

TEST(MorrisDesign, AnotherSeedGivesAnotherDesign) {
  const auto a = make_trajectories(6, 5, 4, 1);
  const auto b = make_trajectories(6, 5, 4, 1);
  const auto c = make_trajectories(6, 5, 4, 2);
  auto levels = [](const std::vector<Trajectory>& d) {
    std::vector<int> all;
    for (const Trajectory& t : d) {
      const std::vector<int> p = trajectory_levels(t, 4);
      all.insert(all.end(), p.begin(), p.end());
    }
    return all;
  };
  EXPECT_EQ(levels(a), levels(b));
  EXPECT_NE(levels(a), levels(c));
}

// Over many trajectories every lower level, both directions and every
// parameter in first place turn up about equally often.
TEST(MorrisDesign, DrawsCoverTheGridEvenly) {
  const int r = 6000, levels = 6, nadj = 3;
  std::vector<int> low(levels / 2), down(2), first(nadj);
  for (const Trajectory& t : make_trajectories(nadj, r, levels, 5)) {
    for (int k = 0; k < nadj; ++k) {
      ++low[static_cast<std::size_t>(t.low[static_cast<std::size_t>(k)])];
      ++down[t.down[static_cast<std::size_t>(k)] ? 1 : 0];
    }
    ++first[static_cast<std::size_t>(t.order[0])];
  }
  // Five standard deviations of a binomial count.
  auto near = [](int count, double n, double p) {
    return std::fabs(count - n * p) < 5.0 * std::sqrt(n * p * (1.0 - p));
  };
  for (int c : low) EXPECT_TRUE(near(c, r * nadj, 1.0 / 3.0)) << c;
  for (int c : down) EXPECT_TRUE(near(c, r * nadj, 0.5)) << c;
  for (int c : first) EXPECT_TRUE(near(c, r, 1.0 / 3.0)) << c;
}

TEST(MorrisDesign, CubeAndValuesMapBothWays) {
  const ParameterRange linear{"a", -2.0, 6.0, false};
  const ParameterRange log{"k", 0.01, 100.0, true};
  EXPECT_EQ(value_at(linear, 0.0), -2.0);
  EXPECT_EQ(value_at(linear, 1.0), 6.0);
  EXPECT_DOUBLE_EQ(value_at(linear, 0.25), 0.0);
  // Log-transformed: the midpoint is the geometric mean, a third of the way
  // up is a decade and a third.
  EXPECT_EQ(value_at(log, 0.0), 0.01);
  EXPECT_EQ(value_at(log, 1.0), 100.0);
  EXPECT_NEAR(value_at(log, 0.5), 1.0, 1e-14);
  EXPECT_NEAR(value_at(log, 1.0 / 3.0), std::pow(10.0, -2.0 + 4.0 / 3.0), 1e-15);
  for (double x : {0.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0}) {
    EXPECT_NEAR(coordinate_of(linear, value_at(linear, x)), x, 1e-15);
    EXPECT_NEAR(coordinate_of(log, value_at(log, x)), x, 1e-15);
  }
  EXPECT_DOUBLE_EQ(morris_delta(4), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(morris_delta(2), 1.0);
}

}  // namespace
}  // namespace kalvorin
