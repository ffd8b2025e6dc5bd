/*
 * Checks the running statistics of EffectTable and the ranking helper against values worked out by
 * hand. Each table test feeds before and after outputs through add and reads the result back with
 * summary. Exact comparison is used where the arithmetic leaves no rounding.
 */
#include "screening/morris_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kalvorin {
namespace {

// Effects 1, -3 and 2 (by hand: mean 0, mean absolute 2, standard
// deviation sqrt((1 + 9 + 4) / 2) = sqrt(7)) on one output; a constant
// effect of 4 on the other, whatever the step, has no spread at all.
TEST(EffectTable, MeanAbsoluteMeanAndSpreadOverTrajectories) {
  // Only parameter 1 receives effects, so its results also depend on the offset past parameter 0's
  // two outputs.
  EffectTable table(2, 2);
  const struct {
    double before[2], after[2];
  } steps[] = {{{10.0, 1.0}, {10.5, 3.0}}, {{10.0, 4.0}, {8.5, 6.0}}, {{10.0, 7.0}, {11.0, 9.0}}};
  // Dividing by 0.5 turns the differences 0.5, -1.5 and 1 into the effects 1, -3 and 2.
  for (const auto& step : steps) table.add(1, step.before, step.after, 0.5);
  const EffectSummary s = table.summary(1, 0);
  EXPECT_DOUBLE_EQ(s.mu, 0.0);
  EXPECT_DOUBLE_EQ(s.mu_star, 2.0);
  EXPECT_DOUBLE_EQ(s.sigma, std::sqrt(7.0));
  const EffectSummary constant = table.summary(1, 1);
  // The first effect sets the mean to exactly 4 and later deviations are 0, so exact equality
  // holds.
  EXPECT_EQ(constant.mu, 4.0);
  EXPECT_EQ(constant.mu_star, 4.0);
  EXPECT_EQ(constant.sigma, 0.0);
}

// The difference and the step change sign together, so the direction of a move cancels out.
TEST(EffectTable, StepsDownAndUpGiveTheSameSlope) {
  EffectTable table(1, 1);
  const double low[] = {2.0}, high[] = {5.0};
  table.add(0, low, high, 0.75);   // up: 3 / 0.75
  table.add(0, high, low, -0.75);  // down: -3 / -0.75
  EXPECT_EQ(table.summary(0, 0).mu, 4.0);
  EXPECT_EQ(table.summary(0, 0).sigma, 0.0);
}

TEST(EffectTable, OneEffectHasNoSpread) {
  EffectTable table(1, 1);
  const double before[] = {0.0}, after[] = {1.0};
  table.add(0, before, after, 1.0);
  EXPECT_TRUE(std::isnan(table.summary(0, 0).sigma));
}

TEST(Ranks, LargestFirstTiesInOrderNotANumberLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    std::vector<int> ranks;
  };
  const Case cases[] = {
      {{1.0, 3.0, 2.0}, {3, 1, 2}},
      {{2.0, nan, 2.0, 5.0}, {2, 4, 3, 1}},
      {{0.0}, {1}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ranks_largest_first(c.values), c.ranks);
}

}  // namespace
}  // namespace kalvorin
