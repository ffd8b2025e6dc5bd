// Whole runs of kalvorin with observations: groups and a correlated group
// whose matrix comes from a matrix file.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// The model command writes three fixed numbers, so the result of a run does not depend on
// parameter a. The observation blocks are put in after this text.
const char* const kBefore =
    "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n"
    "BEGIN MODEL_COMMAND_LINES\n  COMMAND='echo 10.0 11.0 3.0 > m.out'\nEND MODEL_COMMAND_LINES\n"
    "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes\nEND PARAMETER_DATA\n";

// The second test looks for the words MODINFILE=m.in in this text and replaces them, so a change
// here has to be made there too.
const char* const kAfter =
    "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n"
    "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\nEND MODEL_OUTPUT_FILES\n";

// One group with a matrix, one switched off by USEFLAG=no and one with plain weights. DefaultObs
// is listed here because an entry of the first test names it.
const char* const kGroups =
    "BEGIN OBSERVATION_GROUPS\n"
    "  GROUPNAME=heads COVMATRIX=covA\n"
    "  GROUPNAME=flows WTMULTIPLIER=2 USEFLAG=no\n"
    "  GROUPNAME=DefaultObs\n"
    "END OBSERVATION_GROUPS\n";

// Writes the input files for a run into the current directory, so a TempDir must exist before the
// call. The model input and output files are not written here; they come from the run.
void write_problem(const std::string& observation_blocks, const std::string& instructions) {
  write_file("main.in", kBefore + observation_blocks + kAfter);
  // The matrix is preceded by a comment line, so each run that reads the file also shows that such
  // a line is passed over.
  write_file("cov.mat", "# heads, group A\nCOMPLETEMATRIX covA\n2 2\n1.0 0.5\n0.5 2.0\n");
  write_file("m.tpl", "vtf @\nvalue @a          @\n");
  // The marker line is added here; callers give just the lines that read values.
  write_file("m.ins", "vif @\n" + instructions);
}

// The unused group has to vanish from the observation table and from the number used, yet stay in
// the number read and in the group table.
TEST(ObservationsRun, CorrelatedAndUnusedGroupsAreReportedAndTheRunEnds) {
  TempDir dir;
  // The table form gives values by position, six to a row, and NROW has to agree with the four
  // rows. h1 and h2 carry a statistic of 0, which is accepted because their weights come from
  // covA. q1 belongs to the unused group, and no instruction reads a value for it.
  write_problem(std::string(kGroups) +
                    "BEGIN OBSERVATION_DATA TABLE\n  NROW=4 NCOL=6\n"
                    "  h1 10.0 0 _ heads _\n  h2 11.0 0 _ heads _\n"
                    "  q1 5.0  0.5 SD flows _\n  c1 3.0  0.25 var DefaultObs _\n"
                    "END OBSERVATION_DATA\n"
                    "BEGIN MATRIX_FILES\n  MATRIXFILE=cov.mat\nEND MATRIX_FILES\n",
                "l1 !h1! !h2! !c1!\n");
  ProgramRun run = run_kalvorin("main.in");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // Four are read and three used: q1 drops out with its group, but still counts as directly
  // extracted.
  const std::string counts =
      "\n OBSERVATIONS\n"
      "  Total number of observations read---------     4\n"
      "  Number of directly extracted observations-     4\n"
      "  Number of observations to be derived------     0\n"
      "  Number of observations to be used---------     3\n\n";
  EXPECT_NE(run.output.find(counts), std::string::npos) << run.output;
  // Rows as the Fortran edits of their layouts write them; the variance
  // 0.25 gives the weight 4.
  const std::string observations =
      " --------------------  ------------  ------------  ------------\n"
      " h1                    HEADS           10.000           matrix\n"
      " h2                    HEADS           11.000           matrix\n"
      " c1                    DEFAULTOBS      3.0000        4.0000    \n";
  // Because the rows are matched as one block below the rule, this also proves that no row for q1
  // stands between h2 and c1.
  EXPECT_NE(run.output.find(observations), std::string::npos) << run.output;
  // FLOWS keeps its member count of 1 and its multiplier, and is marked by F under USE and by
  // UNUSED as its type.
  const std::string groups =
      " HEADS               2   T         1    1.00      covA           OBS   \n"
      " FLOWS               1   F         1    2.00                     UNUSED\n";
  EXPECT_NE(run.output.find(groups), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kalvorin::testing

namespace kalvorin::testing {
namespace {

// A model input file that the run reads or writes itself would be
// overwritten by the first model run: the check refuses it first.
TEST(ObservationsRun, ModelInputFileThatTheRunUsesIsRefused) {
  struct Case {
    const char* modinfile;
    // The name the message gives to the file already in use. It differs from modinfile for
    // ./cov.mat, which shows that files are compared and not just their spelling.
    const char* shown_as;
  };
  // The main input and the matrix file are read by the run, the third file is written by it; each
  // kind has to be refused.
  const Case cases[] = {
      {"main.in", "main.in"}, {"./cov.mat", "cov.mat"}, {"KALVORIN.out", "KALVORIN.out"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modinfile);
    TempDir dir;
    // Written afresh for each case, because the previous one changed the model input name in
    // main.in.
    write_problem(std::string(kGroups) +
                      "BEGIN OBSERVATION_DATA TABLE\n  NROW=2 NCOL=6\n"
                      "  h1 10.0 0 _ heads _\n  h2 11.0 0 _ heads _\nEND OBSERVATION_DATA\n"
                      "BEGIN MATRIX_FILES\n  MATRIXFILE=cov.mat\nEND MATRIX_FILES\n",
                  "l1 !h1! !h2!\n");
    std::string main_input = read_file("main.in");
    // The length 14 is that of MODINFILE=m.in. If the words were not found, replace would throw
    // and the test would fail instead of running an unchanged input.
    main_input.replace(main_input.find("MODINFILE=m.in"), 14,
                       std::string("MODINFILE=") + c.modinfile);
    write_file("main.in", main_input);
    // Kept from before the run, to be compared with the file afterwards.
    const std::string matrix_file = read_file("cov.mat");
    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    // The error text is wrapped at 78 columns with an indent of 3.
    std::string console = run.console;
    // Joins wrapped lines, since where the text breaks depends on the length of the names. The
    // four characters replaced are the newline and three blanks; the blank put in holds no
    // newline, so the loop comes to an end.
    for (std::size_t at; (at = console.find("\n   ")) != std::string::npos;)
      console.replace(at, 4, " ");
    EXPECT_EQ(console, std::string(" Error in subroutine MIO_INI_TEMPLATE: model input file ") +
                           c.modinfile + " is the same file as " + c.shown_as +
                           ", which this run reads or writes.\n");
    // An error message alone would not show that the check came in time: had the template been
    // filled in first, one of these two files would now hold the model's input.
    EXPECT_EQ(read_file("main.in"), main_input);
    EXPECT_EQ(read_file("cov.mat"), matrix_file);
  }
}

}  // namespace
}  // namespace kalvorin::testing
