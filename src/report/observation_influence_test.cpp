// Residuals, leverages and Cook's distances against hand arithmetic on
// small linear problems, with diagonal and with correlated weights.
#include "report/observation_influence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::diagonal_problem;
using testing::ReportProblem;

void set_values(ReportProblem& p, const std::vector<double>& observed,
                const std::vector<double>& simulated) {
  for (std::size_t i = 0; i < observed.size(); ++i) {
    p.input().observations[i].observed = observed[i];
    p.input().observations[i].simulated = simulated[i];
  }
}

ObservationInfluence influence_of(ReportProblem& p) {
  testing::TestContext t;
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());
  return observation_influence(t.ctx, p.input(), a);
}

// Unscaled weighted columns a1 = (0.5, 0, -4) and a2 = (0, 3, 2):
// A^T A = [[16.25, -8], [-8, 13]], determinant 147.25, inverse
// [[13, 8], [8, 16.25]] / 147.25; h_i = a_i^T (A^T A)^-1 a_i gives
// 3.25, 146.25 and 145 over 147.25 (sum 2). Residuals (1, -0.5, 0.25) and
// weights (0.5, 1, 2): r = (0.5, -0.5, 0.5), phi 0.75, s^2 = 0.75 / 1.
TEST(ObservationInfluence, DiagonalWeightsByHand) {
  ReportProblem p = diagonal_problem();
  set_values(p, {10.0, 5.0, 1.0}, {9.0, 5.5, 0.75});
  const ObservationInfluence f = influence_of(p);
  const std::vector<double> residuals = {1.0, -0.5, 0.25};
  const std::vector<double> weighted = {0.5, -0.5, 0.5};
  const std::vector<double> h = {3.25 / 147.25, 146.25 / 147.25, 145.0 / 147.25};
  ASSERT_EQ(f.leverage.size(), 3u);
  ASSERT_EQ(f.cooks.size(), 3u);
  EXPECT_DOUBLE_EQ(f.phi, 0.75);
  EXPECT_DOUBLE_EQ(f.error_variance, 0.75);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(f.residuals[i], residuals[i]);
    EXPECT_DOUBLE_EQ(f.weighted[i], weighted[i]);
    EXPECT_NEAR(f.leverage[i], h[i], 1e-12);
    // D = r^2 h / (p s^2 (1 - h)^2) with p = 2, s^2 = 0.75.
    EXPECT_NEAR(f.cooks[i], 0.25 * h[i] / (1.5 * (1.0 - h[i]) * (1.0 - h[i])),
                1e-9 * f.cooks[i]);
  }
}

// Observations 1 and 2 with variances 2 and covariance 1, observation 3
// uncorrelated with variance 1; one parameter, x = (1, 0, 1). The square-
// root weights of the pair are (1/sqrt3) P+ + P- (P+- the projections on
// (1, +-1)), so a = (c + 0.5, c - 0.5, 1) with c = 0.5/sqrt3 and
// a^T a = x^T C^-1 x = 2/3 + 1 = 5/3; h_i = a_i^2 / (5/3). Residuals (1, 1, 0)
// weigh to (1/sqrt3, 1/sqrt3, 0): phi 2/3, s^2 = (2/3) / 2.
TEST(ObservationInfluence, CorrelatedWeightsByHand) {
  ReportProblem p({{1.0, 0.0, 1.0}}, {4.0}, {"A", "A", "B"});
  p.covariance(3, {2.0, 1.0, 0.0, 1.0, 2.0, 0.0, 0.0, 0.0, 1.0});
  set_values(p, {3.0, 2.0, 1.0}, {2.0, 1.0, 1.0});
  const ObservationInfluence f = influence_of(p);
  const double c = 0.5 / std::sqrt(3.0);
  const std::vector<double> h = {(c + 0.5) * (c + 0.5) * 0.6, (c - 0.5) * (c - 0.5) * 0.6, 0.6};
  const std::vector<double> weighted = {1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0), 0.0};
  ASSERT_EQ(f.leverage.size(), 3u);
  ASSERT_EQ(f.cooks.size(), 3u);
  EXPECT_NEAR(f.phi, 2.0 / 3.0, 1e-14);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f.weighted[i], weighted[i], 1e-14);
    EXPECT_NEAR(f.leverage[i], h[i], 1e-13);
    const double r2 = weighted[i] * weighted[i];
    EXPECT_NEAR(f.cooks[i], r2 * h[i] / ((1.0 / 3.0) * (1.0 - h[i]) * (1.0 - h[i])), 1e-12);
  }
}

// Ten parameters over sixty observations, pseudo-random sensitivities of
// mixed sizes: the leverages lie
// in [0, 1] and add up to the number of parameters.
TEST(ObservationInfluence, LeveragesAddUpToTheParameters) {
  constexpr int kParameters = 10;
  constexpr int kObservations = 60;
  std::vector<std::vector<double>> rows(kParameters);
  std::vector<double> values;
  unsigned state = 12345;
  auto uniform = [&state] {  // a small linear congruential generator
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xffff) / 65536.0 - 0.5;
  };
  for (int k = 0; k < kParameters; ++k) {
    for (int i = 0; i < kObservations; ++i)
      rows[k].push_back(uniform() * std::pow(10.0, k % 3));
    values.push_back(1.0 + 0.1 * k);
  }
  ReportProblem p(rows, values, std::vector<std::string>(kObservations, "G"));
  std::vector<double> variances;
  for (int i = 0; i < kObservations; ++i) variances.push_back(0.1 + (i % 7));
  p.variances(variances);
  const ObservationInfluence f = influence_of(p);
  ASSERT_EQ(f.leverage.size(), static_cast<std::size_t>(kObservations)) << f.why_no_leverage;
  for (double h : f.leverage) {
    EXPECT_GE(h, -1e-12);
    EXPECT_LE(h, 1.0 + 1e-12);
  }
  EXPECT_NEAR(std::accumulate(f.leverage.begin(), f.leverage.end(), 0.0), kParameters, 1e-9);
}

// A straight line through n points with equal weights: the classic
// h_i = 1/n + (x_i - mean)^2 / sum (x - mean)^2. With 5001 points x = 0 to
// 5000 the rows are split among threads.
TEST(ObservationInfluence, StraightLineLeveragesOfManyObservations) {
  constexpr int kObservations = 5001;
  std::vector<double> ones(kObservations, 1.0), x;
  for (int i = 0; i < kObservations; ++i) x.push_back(i);
  ReportProblem p({ones, x}, {1.0, 1.0}, std::vector<std::string>(kObservations, "G"));
  p.variances(std::vector<double>(kObservations, 1.0));
  const ObservationInfluence f = influence_of(p);
  ASSERT_EQ(f.leverage.size(), static_cast<std::size_t>(kObservations));
  // mean 2500; sum of squares n (n^2 - 1) / 12 for n = 5001.
  const double n = kObservations;
  const double spread = n * (n * n - 1.0) / 12.0;
  for (int i = 0; i < kObservations; i += 97) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f.leverage[i], 1.0 / n + (i - 2500.0) * (i - 2500.0) / spread, 1e-12);
  }
  EXPECT_NEAR(f.leverage.back(), 1.0 / n + 2500.0 * 2500.0 / spread, 1e-12);
}

TEST(ObservationInfluence, WhatCannotBeComputedIsLeftOutWithItsReason) {
  {
    SCOPED_TRACE("as many observations as parameters");
    ReportProblem p({{1.0, 2.0}, {0.0, 1.0}}, {1.0, 1.0}, {"G", "G"});
    p.variances({1.0, 1.0});
    const ObservationInfluence f = influence_of(p);
    ASSERT_EQ(f.leverage.size(), 2u);
    EXPECT_NEAR(f.leverage[0], 1.0, 1e-12);  // every observation fixes the fit
    EXPECT_NEAR(f.leverage[1], 1.0, 1e-12);
    EXPECT_TRUE(f.cooks.empty());
    EXPECT_EQ(f.why_no_cooks, "there are no more observations than adjustable parameters");
    EXPECT_TRUE(std::isnan(f.error_variance));
  }
  {
    SCOPED_TRACE("fewer observations than parameters");
    ReportProblem p({{1.0}, {2.0}}, {1.0, 1.0}, {"G"});
    p.variances({1.0});
    const ObservationInfluence f = influence_of(p);
    EXPECT_TRUE(f.leverage.empty());
    EXPECT_TRUE(f.cooks.empty());
    EXPECT_NE(f.why_no_leverage.find("singular"), std::string::npos) << f.why_no_leverage;
  }
  {
    SCOPED_TRACE("parameters entering as their sum");
    ReportProblem p({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}}, {1.0, 1.0}, {"G", "G", "G"});
    p.variances({1.0, 1.0, 1.0});
    const ObservationInfluence f = influence_of(p);
    EXPECT_TRUE(f.leverage.empty());
    EXPECT_EQ(f.why_no_cooks, f.why_no_leverage);
  }
  {
    SCOPED_TRACE("a sensitivity not finite");
    ReportProblem p({{1.0, NAN, 2.0}}, {1.0}, {"G", "G", "G"});
    p.variances({1.0, 1.0, 1.0});
    const ObservationInfluence f = influence_of(p);
    EXPECT_TRUE(f.leverage.empty());
    EXPECT_EQ(f.why_no_leverage, "some scaled sensitivities are not finite");
  }
}

}  // namespace
}  // namespace kalvorin
