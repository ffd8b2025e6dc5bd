// Tests of the storage of the used observations: weight matrices, log
// determinant, the echo tables, and residuals through the stored weights.
#include "dependents/dependent_store.h"

#include <cmath>

#include "base/stop.h"
#include "dependents/residuals.h"
#include "dependents_fixture.h"

namespace kalvorin {
namespace {

// Takes observation text through reading and storing, then checks the weights, the log determinant
// and the printed tables. store() runs the two stages in their required order: read_observations
// fills state_ and the counts, and DEP_INI_STORE uses them to fill weights_. The covariance
// matrix, if given, is set in between and named covC, so the input has to use that name in
// COVMATRIX. The constant references are short names for members of weights_ and show its values
// after each call. When storing stops, the exception leaves store() and the test checks the
// message.
class DependentStoreTest : public DependentsTest {
 protected:
  // Reads the observation blocks of TEXT and stores the observations, with
  // covC, the 2 x 2 matrix of COLUMNS, for the correlated groups.
  void store(const std::string& text, const std::vector<double>& columns = {}) {
    ndep_ = read_observations(text);
    // With no columns given, covmats_ stays empty, which suits input without correlated groups.
    if (!columns.empty()) {
      covmats_.resize(1);
      UTL_ARR2CDMATRIX_D(ctx(), 2, 2, columns, covmats_[0], 0, "covC");
    }
    weights_.covariance_matrices = covmats_;
    DEP_INI_STORE(ctx(), state_, equations_, IOUT, 0, weights_);
  }
  // The observed values of the stored table.
  std::vector<double> observed() const {
    std::vector<double> values;
    for (const DependentRow& row : state_.table) values.push_back(row.observed);
    return values;
  }

  int ndep_ = 0;
  std::vector<CDMATRIX> covmats_;
  DependentWeights weights_;
  const std::vector<std::string>& names_ = weights_.names;
  const double& logdet_ = weights_.log_determinant;
  const CDMATRIX& vc_ = weights_.weight_matrix;
  const CDMATRIX& ws_ = weights_.sqrt_weight_matrix;
};

// The standard deviation 2 becomes the variance 4, the weight 0.25 and the square root 0.5. The
// variance 9 is used directly and gives 1/9 and 1/3.
TEST_F(DependentStoreTest, UncorrelatedObservationsGetADiagonalWeightMatrix) {
  store(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=10 STATISTIC=2 STATFLAG=SD\n"
      "  OBSNAME=h2 OBSVALUE=0.0015 STATISTIC=9 STATFLAG=VAR\n"
      "END OBSERVATION_DATA\n");
  ASSERT_EQ(ndep_, 2);
  EXPECT_EQ(names_, (std::vector<std::string>{"h1", "h2"}));
  // Variances 4 and 9.
  EXPECT_DOUBLE_EQ(logdet_, std::log(36.0));
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(vc_, 1, 1), 0.25);
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(vc_, 2, 2), 1.0 / 9.0);
  // A diagonal input gives a diagonal square root, so just the two diagonal elements are stored
  // and the one at (2, 1) reads as zero.
  EXPECT_EQ(ws_.NNZ, 2);
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(ws_, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(ws_, 2, 2), 1.0 / 3.0);
  EXPECT_EQ(UTL_GETVAL_CDM(ws_, 2, 1), 0.0);

  const std::vector<std::string> lines = output_lines();
  const std::vector<std::string> expected = {
      "",
      "",
      " OBSERVATION INFORMATION:",
      "",
      " OBSERVATION NAME         GROUP       OBS. VALUE      WEIGHT",
      " --------------------  ------------  ------------  ------------",
      " h1                    DefaultObs      10.000       0.25000    ",
      " h2                    DefaultObs     0.15000E-02   0.11111    ",
      "",
      "",
      " OBSERVATION-GROUP INFORMATION:",
      "",
      "               NUM. OF         PLOT     WEIGHT    COV. MATRIX     DEP.",
      " GROUP NAME    MEMBERS  USE?  SYMBOL  MULTIPLIER  IF CORRELATED   TYPE",
      " ------------  -------  ----  ------  ----------  -------------  ------",
      " DefaultObs          2   T         1    1.00                     OBS   ",
  };
  ASSERT_GE(lines.size(), expected.size());
  // Only the end of the output is compared, since the counts report of the reading stage stands
  // before it.
  EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
}

// The standard deviation 0.5 of u1 gives the variance 0.25. The members of conc carry no
// statistic, as their variances come from covC.
TEST_F(DependentStoreTest, CorrelatedGroupGetsItsMatrixAndWeightsItsResidualsTogether) {
  store(
      "BEGIN OBSERVATION_GROUPS\n"
      "  GROUPNAME=heads\n"
      "  GROUPNAME=conc COVMATRIX=covC\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=u1 OBSVALUE=1.25 STATISTIC=0.5 STATFLAG=SD GROUPNAME=heads\n"
      "  OBSNAME=c1 OBSVALUE=3 GROUPNAME=conc\n"
      "  OBSNAME=c2 OBSVALUE=4 GROUPNAME=conc\n"
      "END OBSERVATION_DATA\n",
      {2.0, 1.0, 1.0, 2.0});
  ASSERT_EQ(ndep_, 3);
  // det = 0.25 x 3.
  EXPECT_NEAR(logdet_, std::log(0.75), 1e-13);
  // The weight matrix: 1/0.25, then the inverse of [[2, 1], [1, 2]].
  EXPECT_NEAR(UTL_GETVAL_CDM(vc_, 1, 1), 4.0, 1e-13);
  // The determinant of the block is 2 x 2 - 1 x 1 = 3, so its inverse is [[2, -1], [-1, 2]]
  // divided by 3.
  EXPECT_NEAR(UTL_GETVAL_CDM(vc_, 2, 2), 2.0 / 3.0, 1e-13);
  EXPECT_NEAR(UTL_GETVAL_CDM(vc_, 3, 2), -1.0 / 3.0, 1e-13);
  EXPECT_NEAR(UTL_GETVAL_CDM(vc_, 2, 3), -1.0 / 3.0, 1e-13);
  // Nothing couples u1 to the correlated block, so the weight between them is exactly zero.
  EXPECT_EQ(UTL_GETVAL_CDM(vc_, 1, 2), 0.0);

  // Residuals (0.25, 1, 2): weighted 2 x 0.25, then the block's inverse
  // square root applied to (1, 2).
  std::vector<double> residuals, weighted;
  // Observed minus simulated is 1.25 - 1, 3 - 2 and 4 - 2. The block has eigenvalues 3 and 1, so
  // its inverse square root has (1/sqrt(3) + 1)/2 on the diagonal and (1/sqrt(3) - 1)/2 beside it.
  // Applied to (1, 2), the first row gives (sqrt(3) - 1)/2.
  DEP_UEV_RESIDUALS(ctx(), observed(), {1.0, 2.0, 2.0}, ws_, residuals, weighted);
  ASSERT_EQ(weighted.size(), 3u);
  EXPECT_NEAR(weighted[0], 0.5, 1e-13);
  EXPECT_NEAR(weighted[1], (std::sqrt(3.0) - 1.0) / 2.0, 1e-13);
  EXPECT_NEAR(weighted[2], (std::sqrt(3.0) + 1.0) / 2.0, 1e-13);

  const std::vector<std::string> lines = output_lines();
  // The weight 4.0000 is the inverse of the variance 0.25, which shows that the table is printed
  // from the inverted matrix.
  EXPECT_TRUE(has_line(lines, " u1                    HEADS           1.2500        4.0000    "));
  EXPECT_TRUE(has_line(lines, " c1                    CONC            3.0000           matrix"));
  EXPECT_TRUE(has_line(lines, " c2                    CONC            4.0000           matrix"));
}

// The matrix [[1, 2], [2, 1]] has eigenvalues 3 and -1. It could be inverted, but its determinant
// is -3 and has no real logarithm, so storing must stop.
TEST_F(DependentStoreTest, MatrixThatIsNotPositiveDefiniteStops) {
  EXPECT_THROW(store("BEGIN OBSERVATION_GROUPS\n"
                     "  GROUPNAME=conc COVMATRIX=covC\n"
                     "END OBSERVATION_GROUPS\n"
                     "BEGIN OBSERVATION_DATA\n"
                     "  OBSNAME=c1 OBSVALUE=3 GROUPNAME=conc\n"
                     "  OBSNAME=c2 OBSVALUE=4 GROUPNAME=conc\n"
                     "END OBSERVATION_DATA\n",
                     {1.0, 2.0, 2.0, 1.0}),
               StopRequest);
  EXPECT_EQ(ctx().ERROR_TEXT,
            "ERROR: Failed in calculation of log determinant of variance-covariance matrix for "
            "dependents; matrix may not be invertible (it is singular or not positive definite)");
}

// The entry h1 has no statistic, which is accepted because its group is unused. The inversion is
// skipped, and the log determinant keeps its starting value of 0.
TEST_F(DependentStoreTest, AllGroupsUnusedLeavesNoObservationAndEmptyMatrices) {
  store(
      "BEGIN OBSERVATION_GROUPS\n"
      "  GROUPNAME=heads USEFLAG=F\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=1 GROUPNAME=heads\n"
      "END OBSERVATION_DATA\n");
  EXPECT_EQ(ndep_, 0);
  EXPECT_TRUE(names_.empty());
  EXPECT_EQ(vc_.NR, 0);
  EXPECT_EQ(ws_.NR, 0);
  EXPECT_EQ(logdet_, 0.0);
  std::vector<double> residuals, weighted;
  // Empty vectors and the 0 by 0 square root must pass through the residual calculation without a
  // stop.
  DEP_UEV_RESIDUALS(ctx(), observed(), {}, ws_, residuals, weighted);
  EXPECT_TRUE(weighted.empty());
}

// The name begins with a digit. Reading accepts it, and the stop comes from the name check in
// DEP_INI_STORE, after the weights have been built.
TEST_F(DependentStoreTest, ObservationNamesFollowTheNamingRule) {
  EXPECT_THROW(store("BEGIN OBSERVATION_DATA\n"
                     "  OBSNAME=1abc OBSVALUE=1 STATISTIC=1 STATFLAG=VAR\n"
                     "END OBSERVATION_DATA\n"),
               StopRequest);
  EXPECT_TRUE(has_line(output_lines(),
                       " ERROR: Name \"1abc\" does not comply with naming convention "
                       "(UTL_CHECK_NAMES)"));
}

}  // namespace
}  // namespace kalvorin
