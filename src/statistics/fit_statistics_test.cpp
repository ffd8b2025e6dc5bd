// The fit statistics report: its layout on the worked example, the choice
// of extremes, and a sum that overflows. Expected edits were produced by a
// Fortran program with the formats of each line.
#include "statistics/fit_statistics.h"

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

// A context of its own: the report reads nothing but its arguments and
// writes only to its unit.
class FitStatisticsTest : public ::testing::Test {
 protected:
  // The file is replaced for each test, so output() sees only what that test wrote; a failed open
  // stops the test before its body runs.
  void SetUp() override {
    ASSERT_EQ(ctx_.units.open(IOUT, "KALVORIN.out", FileStatus::kReplace, FileAction::kWrite), 0);
  }
  // Closing the unit first puts all written lines in the file before it is read, so call this
  // after the last write of a test.
  std::string output() {
    ctx_.units.close(IOUT);
    return testing::read_file("KALVORIN.out");
  }

  // Observations of unit weight whose residuals are their weighted residuals.
  void report(const std::vector<std::string>& names, const std::vector<double>& weighted,
              FitSums& sums) {
    // WEIGHTED must be as long as NAMES, since the report takes its row count from the names.
    const std::size_t n = names.size();
    std::vector<double> ones(n, 1.0);
    CDMATRIX ws;
    UTL_VEC2CDMATRIX_D(ctx_, static_cast<int>(n), ones, ws);
    const std::vector<bool> by_weight(n, false);
    const std::vector<double> detected(n, 0.0);
    // The ones serve as observed and simulated values alike, and WEIGHTED as both residual
    // columns; only the weighted one affects the sums and extremes.
    STA_UEV_FIT(ctx_, IOUT, {names, ones, by_weight, detected, ws}, {ones, weighted, weighted},
                sums);
  }

  // Members are destroyed in reverse order: the context goes before the environment it was built
  // on, and the directory goes last.
  testing::TempDir dir_;
  SystemEnv env_;
  RunContext ctx_{env_};
};

TEST_F(FitStatisticsTest, WorkedExample) {
  const std::vector<std::string> names = {"A", "B", "C"};
  const std::vector<double> observed = {10.0, 20.5, 0.0012345};
  const std::vector<double> simulated = {9.0, 22.5, 0.0012};
  // Observed minus simulated, as in 20.5 - 22.5 = -2. C's weighted value is rounded: 3.45e-5 times
  // 14492.75 is just under 0.5.
  const std::vector<double> residuals = {1.0, -2.0, 3.45e-5};
  const std::vector<double> weighted = {1.0, -2.0, 0.5};
  // B's weight comes from a matrix; C has a nondetect value.
  const std::vector<bool> matrix_weighted = {false, true, false};
  const std::vector<double> nondetect = {0.0, 0.0, 0.001};
  // B's zero never reaches the report, because a matrix-weighted row prints the word instead of
  // the diagonal value.
  const std::vector<double> diagonal = {1.0, 0.0, 14492.75};
  CDMATRIX ws;
  UTL_VEC2CDMATRIX_D(ctx_, 3, diagonal, ws);
  // Starts from nonzero sums to prove the reset: without it the squares would total 9 + 5.25 =
  // 14.25 and the average would be 8.5 / 3.
  FitSums sums{9.0, 9.0, 9.0};
  MAIN_RESET_FITSUMS(sums);
  STA_UEV_FIT(ctx_, IOUT, {names, observed, matrix_weighted, nondetect, ws},
              {simulated, residuals, weighted}, sums);
  EXPECT_EQ(
      output(),
      "\n"
      " -------------------------------------------------------------------\n"
      " FIT OF SIMULATED EQUIVALENTS TO OBSERVATIONS\n"
      "  A * INDICATES THE OBSERVATION IS ASSOCIATED WITH A NONDETECT VALUE\n"
      "\n"
      " OBSERVATION            MEASURED      SIMULATED                            WEIGHTED\n"
      "    NAME                 VALUE          VALUE      RESIDUAL   WEIGHT**.5   RESIDUAL\n"
      "\n"
      " A                       10.0000       9.00000       1.000        1.00       1.000    \n"
      " B                       20.5000       22.5000      -2.000       matrix     -2.000    \n"
      " C                   *  1.234500E-03  1.200000E-03  3.4500E-05   1.449E+04  0.5000    \n"
      "\n"
      " STATISTICS FOR THESE RESIDUALS:\n"
      " MAXIMUM WEIGHTED RESIDUAL:  0.100E+01  Observation: A                   \n"
      " MINIMUM WEIGHTED RESIDUAL: -0.200E+01  Observation: B                   \n"
      " AVERAGE WEIGHTED RESIDUAL: -0.167E+00\n"
      "\n"
      " POSITIVE AND NEGATIVE  RESIDUALS AND THE RUNS STATISTIC \n"
      " ARE NOT COMPUTED DUE TO ONE OR MORE USER SELECTED OPTION\n"
      "\n"
      "\n"
      " SUM OF SQUARED WEIGHTED RESIDUALS           :    5.2500    \n"
      "\n"
      " SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:    5.2500    \n");
  // Exact comparison works here because 1, 4 and 0.25, like the residuals themselves, have exact
  // binary forms.
  EXPECT_EQ(sums.squared_weighted_residuals, 5.25);
  EXPECT_EQ(sums.squared_weighted_residuals_with_prior, 5.25);
  EXPECT_EQ(sums.weighted_residuals, -0.5);
}

TEST_F(FitStatisticsTest, TheFirstOfEqualExtremesIsNamed) {
  FitSums sums;
  // Each extreme occurs twice, so a comparison that accepted equality would name "second" and
  // "fourth". The average is -2 / 4 = -0.5.
  report({"first", "second", "third", "fourth"}, {2.0, 2.0, -3.0, -3.0}, sums);
  const std::string text = output();
  // The newlines at both ends make each text match a whole line, trailing blanks included.
  for (const char* line :
       {"\n MAXIMUM WEIGHTED RESIDUAL:  0.200E+01  Observation: first               \n",
        "\n MINIMUM WEIGHTED RESIDUAL: -0.300E+01  Observation: third               \n",
        "\n AVERAGE WEIGHTED RESIDUAL: -0.500E+00\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

TEST_F(FitStatisticsTest, OverflowingSumIsFlagged) {
  FitSums sums;
  // 1e200 is finite but its square exceeds the range of a double, so the sum turns infinite at the
  // second observation.
  report({"small", "huge"}, {1.0, 1e200}, sums);
  const std::string text = output();
  const std::size_t at = text.find(" SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:");
  ASSERT_NE(at, std::string::npos);
  // Comparing everything to the end of the file also shows that nothing follows the warning. The
  // three-digit exponent takes the place of the letter E in 0.10000+201.
  EXPECT_EQ(text.substr(at),
            " SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:      Infinity\n"
            "\n"
            " WARNING: The sum of squared weighted residuals is not a finite number:\n"
            " it overflows at observation \"huge\", whose weighted residual is 0.10000+201 "
            "(STA_UEV_FIT)\n");
}

TEST_F(FitStatisticsTest, NoDependentsNoReport) {
  FitSums sums;
  const std::vector<std::string> names;
  const std::vector<double> none;
  const std::vector<bool> flags;
  STA_UEV_FIT(ctx_, IOUT, {names, none, flags, none, CDMATRIX{}}, {none, none, none}, sums);
  // SetUp has already created the file, so an empty text means that not even the leading blank
  // line was written.
  EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace kalvorin
