// The sensitivity table in blocks of 7 parameters, the "_su" file and the
// BSCAL note. Expected layouts were produced by a Fortran program writing
// the same values with the formats of each line.
#include "sensitivity/sensitivity_output.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "dependents/dependent_tables.h"
#include "sensitivity/test_fixture.h"

namespace kalvorin {
namespace {

using testing::read_file;

// Nine adjustable parameters behind a fixed one, three observations in
// groups with plot symbols 3 and 5 and one group that is not listed.
class SensitivityOutputTest : public SensitivityTest {
 protected:
  // The base SetUp runs first, then its members are replaced by the data below. Tests change these
  // members further and call problem() only after that.
  void SetUp() override {
    SensitivityTest::SetUp();
    names = {"fixed"};
    iptr.clear();
    for (int k = 1; k <= 9; ++k) {
      names.push_back("par" + std::to_string(k));
      // Position 1 is "fixed", so adjustable parameter k is at position k + 1 and its name is
      // names[k].
      iptr.push_back(k + 1);
    }
    dependents = {"obs1", "obs_two", "obs3"};
    matrix.resize(9, 3);
    // One magnitude per observation, so that the table shows both forms of G12.5: entry (1, 1) is
    // -0.012345678 and prints with an exponent, entry (1, 2) is -12.345678 and prints as -12.346.
    const double powers[] = {1e-2, 1e1, 1e4};
    for (int k = 1; k <= 9; ++k) {
      for (int j = 1; j <= 3; ++j) {
        // Odd parameters are negative, which puts both signs in each row: entry (2, 2) is 2 * 10 *
        // 1.2345678 = 24.691356.
        matrix(k, j) = static_cast<double>((k % 2 == 0 ? 1 : -1) * k) * powers[j - 1] * 1.2345678;
      }
    }
    // An exact zero among nonzero neighbours, to pin its own text, 0.0000 in the table.
    matrix(9, 2) = 0.0;
    DependentState dep;
    dep.groups.resize(2);
    dep.groups[0].GROUPNAME = "HEADS";
    dep.groups[0].PLOTSYMBOL = 3;
    dep.groups[1].GROUPNAME = "FLOWS";
    dep.groups[1].PLOTSYMBOL = 5;
    dep.table.resize(3);
    // "LOST" has no entry in dep.groups; the "_su" test expects symbol 1 for its observation,
    // obs3.
    const char* groups[] = {"HEADS", "FLOWS", "LOST"};
    for (int j = 0; j < 3; ++j) {
      dep.table[j].name = dependents[j];
      dep.table[j].group = groups[j];
    }
    // The symbols of the groups of the used observations, as the run takes them.
    for (int j = 1; j <= 3; ++j) {
      plotsymbols.push_back(DEP_GET_GROUP(ctx, dep, j, "USED").plotsymbol);
    }
  }

  SensitivityMatrix matrix;
  // Entry j - 1 belongs to dependent j, the order in which the "_su" writer reads it.
  std::vector<int> plotsymbols;
  DxRegistry dx;
};

// Nine parameters at seven per block give two blocks, each with its own heading and all three
// observations. Values printed without an exponent keep four blanks in its place, which the
// expected text includes.
TEST_F(SensitivityOutputTest, TableInBlocksOfSevenParameters) {
  SEN_UEV_WRITESENTABLE(ctx, IOUT, kUnscaledSensitivitiesTitle, kSensitivityTableColumns, problem(),
                        matrix);
  EXPECT_EQ(output(),
            "\n"
            " UNSCALED SENSITIVITIES:\n"
            "\n"
            "                   PARAMETER:  par1          par2          par3       "
            "   par4          par5          par6          par7        \n"
            " OBS #  OBSERVATION ---------  ------------  ------------  -----------"
            "-  ------------  ------------  ------------  ------------\n"
            "     1  obs1                  -0.12346E-01   0.24691E-01  -0.37037E-01"
            "   0.49383E-01  -0.61728E-01   0.74074E-01  -0.86420E-01\n"
            "     2  obs_two                -12.346        24.691       -37.037    "
            "    49.383       -61.728        74.074       -86.420    \n"
            "     3  obs3                   -12346.        24691.       -37037.    "
            "    49383.       -61728.        74074.       -86420.    \n"
            "\n"
            " UNSCALED SENSITIVITIES:\n"
            "\n"
            "                   PARAMETER:  par8          par9        \n"
            " OBS #  OBSERVATION ---------  ------------  ------------\n"
            "     1  obs1                   0.98765E-01  -0.11111    \n"
            "     2  obs_two                 98.765        0.0000    \n"
            "     3  obs3                    98765.      -0.11111E+06\n");
}

TEST_F(SensitivityOutputTest, TableWithoutParametersOrColumns) {
  dependents = {"obs1"};
  // With no adjustable parameters the column loops run from 1 to min(7, 0) = 0, so the 9 x 3
  // matrix is never read and only the heading and the observation's name remain.
  iptr.clear();
  SEN_UEV_WRITESENTABLE(ctx, IOUT, kUnscaledSensitivitiesTitle, 7, problem(), matrix);
  EXPECT_EQ(output(),
            "\n UNSCALED SENSITIVITIES:\n\n                   PARAMETER:\n"
            " OBS #  OBSERVATION ---------\n     1  obs1                \n");
  // Clears the first table away, so the next comparison sees the error message alone.
  restart_output();
  EXPECT_THROW(SEN_UEV_WRITESENTABLE(ctx, IOUT, "T", 0, problem(), matrix), StopRequest);
  EXPECT_EQ(output(),
            "\n *** Programmer error: NCOLS<1 in call to SEN_UEV_WRITESENTABLE - Stopping\n");
}

TEST_F(SensitivityOutputTest, SuFileWithPlotSymbolsOfTheGroups) {
  // The blanks around the name must not reach the file name: the result is read back as
  // "run1._su".
  SEN_UEV_DX_SU_FILE(ctx, dx, " run1 ", IOUT, problem(), matrix, plotsymbols);
  EXPECT_EQ(read_file("run1._su"),
            " \"OBSERVATION NAME\" \"PLOT SYMBOL\" \"par1        \" \"par2        \" \"par3 "
            "       \" \"par4        \" \"par5        \" \"par6        \" \"par7        \" \""
            "par8        \" \"par9        \"\n"
            " obs1                      3        -0.1234567800000000E-01    0.24691"
            "35600000000E-01   -0.3703703400000000E-01    0.4938271200000000E-01   "
            "-0.6172839000000000E-01    0.7407406799999999E-01   -0.864197460000000"
            "1E-01    0.9876542400000000E-01   -0.1111111020000000    \n"
            " obs_two                   5         -12.34567800000000         24.691"
            "35600000000        -37.03703400000000         49.38271200000000       "
            " -61.72839000000000         74.07406800000000        -86.4197460000000"
            "0         98.76542400000000         0.000000000000000    \n"
            " obs3                      1         -12345.67800000000         24691."
            "35600000000        -37037.03400000000         49382.71200000000       "
            " -61728.39000000000         74074.06800000000        -86419.7460000000"
            "0         98765.42400000000        -111111.1020000000    \n");
  // The whole step leaves the main output untouched when it succeeds.
  EXPECT_EQ(output(), "");
}

TEST_F(SensitivityOutputTest, SuFileBlocksOf500Parameters) {
  // Index 0 is the fixed parameter and 1 to 501 are adjustable, one more than a block of 500
  // holds; index 501 is then renamed to make the last one recognisable.
  names.assign(502, "p");
  iptr.clear();
  for (int k = 1; k <= 501; ++k) iptr.push_back(k + 1);
  names[502 - 1] = "last";
  // Resizing sets every entry to 0.0, so the 2.5 below is the only nonzero value and shows that
  // the last column comes from the right matrix row.
  matrix.resize(501, 3);
  matrix(501, 3) = 2.5;
  SEN_UEV_DX_SU_FILE(ctx, dx, "run1", IOUT, problem(), matrix, plotsymbols);
  const std::vector<std::string> lines = testing::read_lines("run1._su");
  // Two blocks of one heading and three observations: 2 * (1 + 3) = 8 lines, with the second
  // heading at index 4.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], " \"OBSERVATION NAME\" \"PLOT SYMBOL\" \"last        \"");
  EXPECT_EQ(lines[7], " obs3                      1          2.500000000000000    ");
  // The two fixed titles take 33 characters with their quotes and blanks; each parameter adds a
  // blank, two quotes and 12 characters of name, 15 in all.
  EXPECT_EQ(lines[0].size(), 33u + 500u * 15u);
}

TEST_F(SensitivityOutputTest, SuFileThatCannotBeOpenedStops) {
  ::testing::internal::CaptureStdout();
  // The directory "nodir" is missing, so the open fails and the step stops before any row is
  // formatted.
  EXPECT_THROW(SEN_UEV_DX_SU_FILE(ctx, dx, "nodir/run1", IOUT, problem(), matrix, plotsymbols),
               StopRequest);
  const std::string console = ::testing::internal::GetCapturedStdout();
  const std::string message =
      " ERROR: Cannot open the data-exchange file of unscaled sensitivities\n"
      "   \"nodir/run1._su\" (SEN_UEV_DX_SU_FILE)\n";
  // The same folded message goes to the main output and the console, but only the main output has
  // the blank line before it.
  EXPECT_EQ(output(), "\n" + message);
  EXPECT_EQ(console, message);
}

TEST_F(SensitivityOutputTest, BscalNote) {
  // BSCAL 1.0 exceeds every |value| below 1 unless the parameter is
  // log-transformed; par3 (value 2.0) and par5 (LN 1) are not listed.
  values.assign(10, 0.5);
  bscal.assign(10, 1.0);
  ln.assign(10, 0);
  // Index 3 is par3, since index 0 is the fixed parameter. That one also has 0.5 below 1.0, yet
  // stays off the list because iptr does not name it.
  values[3] = 2.0;
  ln[5] = 1;
  // A negative value checks that the magnitude is compared: |-0.25| is below 1.0, so par9 is
  // listed, seventh and therefore alone on the second line.
  values[9] = -0.25;
  SEN_UEV_BSCALNOTE(ctx, IOUT, problem());
  EXPECT_EQ(
      output(),
      "\n FOR SCALING OF THE SENSITIVITIES, B IS REPLACED BY\n"
      " BSCAL (THE ALTERNATE SCALING FACTOR) FOR PARAMETER(S):\n"
      "     par1          par2          par4          par6          par7          par8        \n"
      "     par9        \n");

  // The message for an empty list needs VERBOSE above 3, so 3 and 4 test both sides of the limit.
  for (int verbose : {3, 4}) {
    SCOPED_TRACE(verbose);
    ctx.VERBOSE = verbose;
    restart_output();
    // Now 0.1 is below every magnitude, the smallest being 0.25, so no parameter qualifies.
    bscal.assign(10, 0.1);
    SEN_UEV_BSCALNOTE(ctx, IOUT, problem());
    EXPECT_EQ(output(), verbose == 4 ? " No parameter will use BSCAL for scaling\n" : "");
  }
}

}  // namespace
}  // namespace kalvorin
