// Tests of the MATRIX_FILES block and the reading of the matrices it names.
#include "dependents/matrix_files_input.h"

#include <cmath>

#include "base/stop.h"
#include "dependents/dependent_store.h"
#include "dependents_fixture.h"

namespace kalvorin {
namespace {

using MatrixFilesInputTest = DependentsTest;

// Runs the block reader on small matrix files that the tests write themselves, first for a plain
// success, then for the messages of its stops, and last together with the code that builds the
// weights from its result. The fixture supplies the context, the units and the captured output.
// The two table-driven tests renew the fixture by hand for every case, so that the output lines
// and the error text they check come from that case alone.
TEST_F(MatrixFilesInputTest, MatrixFilesAreReadUpToTheNumberNeeded) {
  testing::write_file("first.mat",
                      "# group C\n"
                      "COMPLETEMATRIX covC\n"
                      "2 2\n"
                      "2.0 1.0\n"
                      "1.0 2.0\n");
  // The first matrix has no name, which brings out the warning, and the second must not be
  // reached: two are wanted, first.mat gives one, and so one is left for this file although its
  // entry says NMATRICES=2.
  testing::write_file("second.mat",
                      "COMPLETEMATRIX\n"
                      "1 1\n"
                      "3.0\n"
                      "COMPLETEMATRIX notread\n"
                      "1 1\n"
                      "7.0\n");
  open_input(
      "BEGIN MATRIX_FILES\n"
      "  MATRIXFILE=first.mat\n"
      "  MATRIXFILE=second.mat NMATRICES=2\n"
      "END MATRIX_FILES\n");
  const std::vector<CDMATRIX> covmats = BAS_INI_MATRIXFILES(ctx(), IN, IOUT, 2);
  ASSERT_EQ(covmats.size(), 2u);
  EXPECT_EQ(trim_right(covmats[0].ARRAYNAME), "covC");
  EXPECT_EQ(UTL_GETVAL_CDM(covmats[0], 2, 1), 1.0);
  EXPECT_EQ(UTL_GETVAL_CDM(covmats[0], 2, 2), 2.0);
  EXPECT_TRUE(is_blank(covmats[1].ARRAYNAME));
  // 3.0 and not 7.0: the second slot holds the unnamed matrix.
  EXPECT_EQ(UTL_GETVAL_CDM(covmats[1], 1, 1), 3.0);
  // Unit 11 is the one the warning names; it must be closed even though its file was not read to
  // the end.
  EXPECT_FALSE(ctx().units.is_open(11));
  const std::vector<std::string> lines = output_lines();
  ASSERT_GE(lines.size(), 4u);
  // The warning follows the title directly, so the named covC was not printed at this verbosity.
  // The print of the unnamed matrix comes after these four lines and is not compared, hence the
  // lower bound on the count.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " MATRICES");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3],
            " WARNING: The following variance-covariance matrix read "
            "from unit    11 is unnamed");
}

TEST_F(MatrixFilesInputTest, MatrixFileProblemsStopWithTheirMessage) {
  struct Case {
    const char* block;
    int ncovmat;
    const char* error_text;
  };
  // The blanks in the messages matter: counts are edited four wide, so 3 appears as three blanks
  // and a digit, while a single matrix is written as plain "1 matrix is". Naming one.mat twice
  // reads it twice and counts as 2.
  const Case cases[] = {
      {"BEGIN MATRIX_FILES\nEND MATRIX_FILES\n", 1,
       "No matrix files found in MATRIX_FILES input block"},
      {"BEGIN MATRIX_FILES\n  MATRIXFILE=missing.mat\nEND MATRIX_FILES\n", 1,
       "Error opening file: \"missing.mat\""},
      {"BEGIN MATRIX_FILES\n  MATRIXFILE=one.mat\nEND MATRIX_FILES\n", 3,
       "Error: Expected to read    3 variance-covariance matrices but only 1 "
       "matrix is specified "
       "in the MATRIX_FILES input block"},
      {"BEGIN MATRIX_FILES\n  MATRIXFILE=one.mat\n  MATRIXFILE=one.mat\nEND "
       "MATRIX_FILES\n",
       3,
       "Error: Expected to read    3 variance-covariance matrices but only    "
       "2 matrices are "
       "specified in the MATRIX_FILES input block"},
      // Only one triangle would be used: rows (1, 0.5) and (0.4, 1).
      {"BEGIN MATRIX_FILES\n  MATRIXFILE=asym.mat\nEND MATRIX_FILES\n", 1,
       "Error: Variance-covariance matrix \"covA\" in file \"asym.mat\" is not symmetric: "
       "element (2, 1) differs from element (1, 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // The framework has already called SetUp once, so each case first undoes that state or the one
    // of the case before; the last SetUp is paired with the framework's own TearDown.
    TearDown();
    SetUp();
    testing::write_file("one.mat", "COMPLETEMATRIX covA\n1 1\n2.0\n");
    testing::write_file("asym.mat", "COMPLETEMATRIX covA\n2 2\n1.0 0.5\n0.4 1.0\n");
    open_input(c.block);
    EXPECT_THROW(BAS_INI_MATRIXFILES(ctx(), IN, IOUT, c.ncovmat), StopRequest);
    // The message outlives the stop in the context, which lets it be compared in full after the
    // exception.
    EXPECT_EQ(ctx().ERROR_TEXT, c.error_text);
  }
}

TEST_F(MatrixFilesInputTest, CorrelatedGroupsThroughTheMatrixFile) {
  // No group names covD. It is there because the number of matrices to read follows the two groups
  // with a COVMATRIX, not the one distinct name they share.
  testing::write_file("cov.mat",
                      "COMPLETEMATRIX covC\n2 2\n2.0 1.0\n1.0 2.0\n"
                      "COMPLETEMATRIX covD\n1 1\n5.0\n");
  struct Case {
    const char* data;
    bool stops;
    const char* line;
  };
  const Case cases[] = {
      // Two groups name covC: two matrices are read and covC serves both.
      {"  OBSNAME=c1 OBSVALUE=1 GROUPNAME=c\n"
       "  OBSNAME=c2 OBSVALUE=1 GROUPNAME=c\n"
       "  OBSNAME=d1 OBSVALUE=1 GROUPNAME=d\n"
       "  OBSNAME=d2 OBSVALUE=1 GROUPNAME=d\n",
       false, " WARNING: Covariance matrix \"covC\" is being used more than once"},
      // The members of c are not consecutive.
      {"  OBSNAME=c1 OBSVALUE=1 GROUPNAME=c\n"
       "  OBSNAME=d1 OBSVALUE=1 GROUPNAME=d\n"
       "  OBSNAME=d2 OBSVALUE=1 GROUPNAME=d\n"
       "  OBSNAME=c2 OBSVALUE=1 GROUPNAME=c\n",
       true, " ERROR: Number of contiguous members listed for group \"C\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TearDown();
    SetUp();
    // Reads the groups and the observations and leaves the input standing before MATRIX_FILES,
    // which the block reader then takes from the same unit.
    const int ndep = read_observations(std::string("BEGIN OBSERVATION_GROUPS\n"
                                                   "  GROUPNAME=c COVMATRIX=covC\n"
                                                   "  GROUPNAME=d COVMATRIX=covC\n"
                                                   "END OBSERVATION_GROUPS\n"
                                                   "BEGIN OBSERVATION_DATA\n") +
                                       c.data +
                                       "END OBSERVATION_DATA\n"
                                       "BEGIN MATRIX_FILES\n"
                                       "  MATRIXFILE=cov.mat NMATRICES=2\n"
                                       "END MATRIX_FILES\n");
    ASSERT_EQ(ncovmat_, 2);
    DependentWeights weights;
    // The matrices must be in place before DEP_INI_STORE, which finds them by the names the groups
    // give.
    weights.covariance_matrices = BAS_INI_MATRIXFILES(ctx(), IN, IOUT, ncovmat_);
    if (c.stops) {
      EXPECT_THROW(DEP_INI_STORE(ctx(), state_, equations_, IOUT, 0, weights), StopRequest);
    } else {
      DEP_INI_STORE(ctx(), state_, equations_, IOUT, 0, weights);
      EXPECT_EQ(weights.names.size(), static_cast<std::size_t>(ndep));
      // Two blocks of determinant 3.
      EXPECT_NEAR(weights.log_determinant, 2.0 * std::log(3.0), 1e-13);
      // The inverse of [[2, 1], [1, 2]] is [[2, -1], [-1, 2]] / 3. Element (4, 3) is the
      // off-diagonal one of the second block, so it shows that covC was used for group d too.
      EXPECT_NEAR(UTL_GETVAL_CDM(weights.weight_matrix, 4, 3), -1.0 / 3.0, 1e-13);
    }
    // Checked for both outcomes, since the stopping case writes its error line before it throws.
    EXPECT_TRUE(has_line(output_lines(), c.line));
  }
}

}  // namespace
}  // namespace kalvorin
