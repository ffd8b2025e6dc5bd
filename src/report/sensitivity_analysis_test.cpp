// The report's numbers on small problems worked by hand.
#include "report/sensitivity_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::diagonal_problem;
using testing::ReportProblem;

TEST(SensitivityAnalysis, DiagonalWeightsByHand) {
  testing::TestContext t;
  ReportProblem p = diagonal_problem();
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());

  const double dss[2][3] = {{1.0, 0.0, -8.0}, {0.0, 1.5, 1.0}};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.dss_at(i, j), dss[j][i]) << i << "," << j;
  }
  EXPECT_DOUBLE_EQ(a.parameters[0].scale, 2.0);
  EXPECT_DOUBLE_EQ(a.parameters[1].scale, 0.5);
  EXPECT_DOUBLE_EQ(a.parameters[0].css, std::sqrt(65.0 / 3.0));
  EXPECT_DOUBLE_EQ(a.parameters[1].css, std::sqrt(3.25 / 3.0));
  EXPECT_DOUBLE_EQ(a.parameters[0].css_ratio, 1.0);
  EXPECT_DOUBLE_EQ(a.parameters[1].css_ratio, std::sqrt(0.05));

  // One-percent scaled sensitivities X * scale / 100: P1 (0.02, 0, -0.04),
  // P2 (0, 0.015, 0.005); the largest in magnitude, signed.
  EXPECT_DOUBLE_EQ(a.parameters[0].one_percent, -0.04);
  EXPECT_EQ(a.parameters[0].one_percent_observation, 2);
  EXPECT_DOUBLE_EQ(a.parameters[1].one_percent, 0.015);
  EXPECT_EQ(a.parameters[1].one_percent_observation, 1);
  EXPECT_EQ(a.parameters[0].zero_sensitivities, 1);
  EXPECT_EQ(a.parameters[1].zero_sensitivities, 1);

  // Eigenvalues of the normal matrix: (68.25 +- sqrt(61.75^2 + 4 * 64)) / 2.
  const double root = std::sqrt(61.75 * 61.75 + 256.0);
  ASSERT_EQ(a.singular_values.size(), 2u);
  EXPECT_NEAR(a.singular_values[0], std::sqrt((68.25 + root) / 2.0), 1e-12);
  EXPECT_NEAR(a.singular_values[1], std::sqrt((68.25 - root) / 2.0), 1e-12);
  EXPECT_NEAR(a.condition_number, std::sqrt((68.25 + root) / (68.25 - root)), 1e-12);
  EXPECT_EQ(a.rank, 2);
  EXPECT_FALSE(a.singular());
  EXPECT_NEAR(a.parameters[0].identifiability, 1.0, 1e-14);
  EXPECT_NEAR(a.parameters[1].identifiability, 1.0, 1e-14);
  // The inverse is [[3.25, 8], [8, 65]] / det: r = 8 / sqrt(3.25 * 65).
  ASSERT_EQ(a.correlations.size(), 4u);
  EXPECT_NEAR(a.correlation(0, 1), 8.0 / std::sqrt(3.25 * 65.0), 1e-14);
  EXPECT_NEAR(a.correlation(1, 0), 8.0 / std::sqrt(3.25 * 65.0), 1e-14);
  EXPECT_EQ(a.correlation(0, 0), 1.0);
}

// One parameter (value 1), two observations both with sensitivity 1 and
// variance 1. Correlated with coefficient 0.5, the square-root weight
// matrix maps (1, 1) to (1, 1) / sqrt(1.5) (the eigenvector of eigenvalue
// 1.5), so css = 1 / sqrt(1.5); uncorrelated, css = 1.
TEST(SensitivityAnalysis, ACorrelatedPairChangesTheCss) {
  testing::TestContext t;
  ReportProblem uncorrelated({{1.0, 1.0}}, {1.0}, {"G", "G"});
  uncorrelated.variances({1.0, 1.0});
  ReportProblem correlated({{1.0, 1.0}}, {1.0}, {"G", "G"});
  correlated.covariance(2, {1.0, 0.5, 0.5, 1.0});

  EXPECT_DOUBLE_EQ(analyse_sensitivities(t.ctx, uncorrelated.input()).parameters[0].css, 1.0);
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, correlated.input());
  EXPECT_NEAR(a.parameters[0].css, 1.0 / std::sqrt(1.5), 1e-14);
  EXPECT_NEAR(a.dss_at(0, 0), 1.0 / std::sqrt(1.5), 1e-14);
  EXPECT_NEAR(a.dss_at(1, 0), 1.0 / std::sqrt(1.5), 1e-14);

  // Sensitivities (1, -1) lie along the other eigenvector (eigenvalue 0.5).
  ReportProblem opposite({{1.0, -1.0}}, {1.0}, {"G", "G"});
  opposite.covariance(2, {1.0, 0.5, 0.5, 1.0});
  EXPECT_NEAR(analyse_sensitivities(t.ctx, opposite.input()).parameters[0].css,
              1.0 / std::sqrt(0.5), 1e-14);
}

TEST(SensitivityAnalysis, BscalReplacesTheValueOnlyWhenLargerAndNotLogTransformed) {
  testing::TestContext t;
  const struct {
    double value, bscal;
    int ln;
    double scale;
    bool is_bscal;
  } cases[] = {
      {0.5, 2.0, 0, 2.0, true},    // BSCAL larger: it is the scale
      {0.5, 2.0, 1, 0.5, false},   // log-transformed: never BSCAL
      {-3.0, 2.0, 0, 3.0, false},  // BSCAL smaller than |value|
      {0.0, 0.25, 0, 0.25, true},  // a zero value is scaled by BSCAL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ReportProblem p({{4.0}}, {c.value}, {"G"});
    p.variances({1.0});
    p.input().parameters[0].bscal = c.bscal;
    p.input().parameters[0].ln = c.ln;
    const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());
    EXPECT_EQ(a.parameters[0].scale, c.scale);
    EXPECT_EQ(a.parameters[0].scale_is_bscal, c.is_bscal);
    EXPECT_EQ(a.dss_at(0, 0), 4.0 * c.scale);
    EXPECT_EQ(a.parameters[0].one_percent, 4.0 * c.scale / 100.0);
  }
}

// P1 and P2 enter the model only as their sum, so their sensitivities are
// equal; with values 1 and 3 their scaled columns are x and 3x and the
// relative change 3 dP1/1 - 1 dP2/3 (normalised: (3, -1) / sqrt(10)) moves
// nothing. P3 is independent. Identifiability = 1 - (null component)^2:
// 1 - 0.9, 1 - 0.1 and 1.
TEST(SensitivityAnalysis, ParametersEnteringAsTheirSumAreUnresolvable) {
  testing::TestContext t;
  ReportProblem p({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {1.0, 0.0, 0.0}}, {1.0, 3.0, 1.0},
                  {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());
  EXPECT_EQ(a.rank, 2);
  EXPECT_TRUE(a.singular());
  EXPECT_TRUE(a.correlations.empty());
  EXPECT_LE(a.singular_values[2], kResolvableRatio * a.singular_values[0]);
  EXPECT_NEAR(a.right_vector(0, 2), 3.0 / std::sqrt(10.0), 1e-7);
  EXPECT_NEAR(a.right_vector(1, 2), -1.0 / std::sqrt(10.0), 1e-7);
  EXPECT_NEAR(a.right_vector(2, 2), 0.0, 1e-7);
  EXPECT_NEAR(a.parameters[0].identifiability, 0.1, 1e-7);
  EXPECT_NEAR(a.parameters[1].identifiability, 0.9, 1e-7);
  EXPECT_NEAR(a.parameters[2].identifiability, 1.0, 1e-7);
}

TEST(SensitivityAnalysis, ForwardAndBackwardQuotientsDisagreement) {
  testing::TestContext t;
  // The last observation hardly responds: its quotients differ by their whole
  // size, which must not outweigh a real difference elsewhere.
  const std::vector<double> forward = {1.0, 2.0, 0.0, -1.0, 1e-9};
  const std::vector<double> backward = {1.1, 2.0, 0.0, -1.05, -1e-9};
  ReportProblem p({{1.05, 2.0, 0.0, -1.025, 0.0}, {1.0, 1.0, 1.0, 1.0, 1.0}}, {1.0, 1.0},
                  {"G", "G", "G", "G", "G"});
  p.variances({1.0, 1.0, 1.0, 1.0, 1.0});
  p.input().parameters[0].isenmethod = 2;
  p.input().parameters[0].forward_quotients = forward;
  p.input().parameters[0].backward_quotients = backward;
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());
  // Differences 0.1, 0, 0, 0.05 and 2e-9 over the largest quotient, 2.
  EXPECT_NEAR(a.parameters[0].disagreement, 0.1 / 2.0, 1e-15);
  EXPECT_EQ(a.parameters[0].disagreement_observation, 0);
  EXPECT_TRUE(std::isnan(a.parameters[1].disagreement));  // forward differences
  EXPECT_EQ(a.parameters[1].disagreement_observation, -1);
}

TEST(SensitivityAnalysis, NonFiniteSensitivitiesSkipTheDecomposition) {
  testing::TestContext t;
  ReportProblem p({{1.0, NAN}, {1.0, 2.0}}, {1.0, 1.0}, {"G", "G"});
  p.variances({1.0, 1.0});
  const SensitivityAnalysis a = analyse_sensitivities(t.ctx, p.input());
  EXPECT_FALSE(a.finite);
  EXPECT_TRUE(a.singular());
  EXPECT_TRUE(a.singular_values.empty());
  EXPECT_TRUE(a.correlations.empty());
  EXPECT_TRUE(std::isnan(a.parameters[0].css));
  EXPECT_DOUBLE_EQ(a.parameters[1].css, std::sqrt(2.5));
  EXPECT_TRUE(std::isnan(a.parameters[1].identifiability));
}

TEST(SensitivityAnalysis, MismatchedShapesAreAProgrammerError) {
  testing::TestContext t;
  ReportProblem p({{1.0, 2.0}}, {1.0}, {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  const std::string console =
      testing::console_of_stop([&] { analyse_sensitivities(t.ctx, p.input()); });
  EXPECT_NE(console.find("PROGRAMMING ERROR CALLING SUBROUTINE analyse_sensitivities"),
            std::string::npos);
}

}  // namespace
}  // namespace kalvorin
