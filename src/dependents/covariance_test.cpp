// Tests of the assembly of the block-diagonal variance-covariance matrix.
#include "dependents/covariance.h"

#include "base/stop.h"
#include "dependents_fixture.h"

namespace kalvorin {
namespace {

// Each test builds group rows, observation rows and covariance matrices in memory, passes them to
// UTL_COVMAT and checks the returned matrix, the output lines or the StopRequest. No input is
// read, so the order and flags of the rows are just what the test states. A group reaches its
// matrix by name: the text given to group() as covmatrix has to match the name given to
// named_matrix(). Correlated rows carry kNotGiven as their variance, so the numbers expected in
// their block can come only from the matrix. Messages go to the output unit of the fixture and are
// compared whole.
class CovarianceTest : public DependentsTest {
 protected:
  static DependentRow row(const char* name, const char* group, double variance, bool correlated) {
    DependentRow r;
    r.name = name;
    r.group = group;
    r.variance = variance;
    r.correlated = correlated;
    return r;
  }
  static DependentGroup group(const char* name, const char* covmatrix) {
    DependentGroup g;
    g.GROUPNAME = name;
    g.COVMATRIX = covmatrix;
    return g;
  }
  CDMATRIX named_matrix(const char* name, int n, const std::vector<double>& columns) {
    CDMATRIX m;
    UTL_ARR2CDMATRIX_D(ctx(), n, n, columns, m, 0, name);
    return m;
  }
  // Every element of VC, column by column.
  static std::vector<double> elements(const CDMATRIX& vc) {
    // The matrix accessor counts rows and columns from 1. Zeros outside the blocks are returned
    // too, so the result has NR x NC values whatever NNZ is.
    std::vector<double> all;
    for (int c = 1; c <= vc.NC; ++c) {
      for (int r = 1; r <= vc.NR; ++r) all.push_back(UTL_GETVAL_CDM(vc, r, c));
    }
    return all;
  }
};

// Three blocks are expected on the diagonal: 2 x 2 from u1 and u2, 2 x 2 from covC, and 1 x 1 from
// u3. The row c2 names its group in lower case and must still continue the run begun by c1.
TEST_F(CovarianceTest, BlocksFollowRunsOfUncorrelatedAndCorrelatedObservations) {
  const std::vector<DependentGroup> groups = {group("A", ""), group("B", ""), group("C", "covC")};
  const std::vector<CDMATRIX> covmats = {named_matrix("covC", 2, {2, 1, 1, 2})};
  // u1 and u2 of two groups form one diagonal block; c1, c2 the matrix block.
  const std::vector<DependentRow> deps = {
      row("u1", "A", 4, false), row("u2", "B", 9, false), row("c1", "C", kNotGiven, true),
      row("c2", "c", kNotGiven, true), row("u3", "A", 1, false)};
  const CDMATRIX vc = UTL_COVMAT(ctx(), IOUT, groups, covmats, deps);
  EXPECT_EQ(vc.NR, 5);
  EXPECT_EQ(vc.NC, 5);
  // Stored elements are 2 for the first diagonal block, 4 for the full matrix block and 1 for u3.
  EXPECT_EQ(vc.NNZ, 7);
  const std::vector<double> expected = {4, 0, 0, 0, 0,  //
                                        0, 9, 0, 0, 0,  //
                                        0, 0, 2, 1, 0,  //
                                        0, 0, 1, 2, 0,  //
                                        0, 0, 0, 0, 1};
  EXPECT_EQ(elements(vc), expected);
  EXPECT_EQ(output(), "");
}

// Both groups name covC, so the 4 x 4 result repeats it on the diagonal. This is a warning and not
// a stop. The matrix "spare" is named by no group and causes no message.
TEST_F(CovarianceTest, MatrixUsedByTwoGroupsIsWarnedAndUsedAgain) {
  const std::vector<DependentGroup> groups = {group("C", "covC"), group("D", "covC")};
  const std::vector<CDMATRIX> covmats = {named_matrix("covC", 2, {2, 1, 1, 2}),
                                         named_matrix("spare", 1, {5})};
  const std::vector<DependentRow> deps = {
      row("c1", "C", kNotGiven, true), row("c2", "C", kNotGiven, true),
      row("d1", "D", kNotGiven, true), row("d2", "D", kNotGiven, true)};
  const CDMATRIX vc = UTL_COVMAT(ctx(), IOUT, groups, covmats, deps);
  const std::vector<double> expected = {2, 1, 0, 0, 1, 2, 0, 0, 0, 0, 2, 1, 0, 0, 1, 2};
  EXPECT_EQ(elements(vc), expected);
  const std::vector<std::string> warning = {
      "",
      " WARNING: Covariance matrix \"covC\" is being used more than once",
      "   in populating a variance-covariance matrix for all members.",
      "   The last member in the group causing the problem is",
      "   \"d2\" (UTL_COVMAT)",
  };
  EXPECT_EQ(output_lines(), warning);
}

// The run of c1 ends at u1, so it has length 1 against the dimension 2 of covC, although the group
// has two members in all.
TEST_F(CovarianceTest, BlockThatDoesNotFitItsMatrixStops) {
  const std::vector<DependentGroup> groups = {group("A", ""), group("C", "covC")};
  const std::vector<CDMATRIX> covmats = {named_matrix("covC", 2, {2, 1, 1, 2})};
  // The members of C are not consecutive.
  const std::vector<DependentRow> deps = {row("c1", "C", kNotGiven, true), row("u1", "A", 4, false),
                                          row("c2", "C", kNotGiven, true)};
  EXPECT_THROW(UTL_COVMAT(ctx(), IOUT, groups, covmats, deps), StopRequest);
  const std::vector<std::string> expected = {
      "",
      " ERROR: Number of contiguous members listed for group \"C\"",
      "   is      1, which is inconsistent with dimension (     2 by      2)",
      "   of covariance matrix \"covC\" (UTL_COVMAT)",
  };
  EXPECT_EQ(output_lines(), expected);
}

// The matrix offered has the right size for the single member, so the name alone makes the lookup
// fail.
TEST_F(CovarianceTest, GroupMatrixMissingFromTheMatrixFilesStops) {
  const std::vector<DependentGroup> groups = {group("C", "covX")};
  const std::vector<CDMATRIX> covmats = {named_matrix("covC", 1, {2})};
  const std::vector<DependentRow> deps = {row("c1", "C", kNotGiven, true)};
  EXPECT_THROW(UTL_COVMAT(ctx(), IOUT, groups, covmats, deps), StopRequest);
  EXPECT_EQ(output_lines(),
            std::vector<std::string>{" ERROR: No match found for CovMatrix \"covX\" (UTL_COVMAT)"});
}

}  // namespace
}  // namespace kalvorin
