// Whole runs of kalvorin on the observation blocks and the matrix files:
// the echoes at VERBOSE 5, the weights of every kind of statistic, and every
// stop of the group, observation and weight-matrix checks that an input
// file can reach.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Pads on the left with spaces, as a fixed-width integer field prints: right_aligned(3, 6) gives
// five spaces and "3". A number with more digits than the width comes back whole, neither cut nor
// replaced. counts_report uses width 6 and the group rows of the echo test use width 9.
std::string right_aligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  // The sizes are compared before they are subtracted because both are unsigned: with width 2 and
  // a text of 3 characters the difference would wrap to a huge count and the string constructor
  // would throw.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The counts report that ends the reading of the observations.
std::string counts_report(int nread, int ndirect, int nderived, int nused) {
  // The four counts are independent arguments and nothing here adds them up, so a caller must pass
  // totals that agree, such as (2, 1, 1, 2) for one direct and one derived observation. The text
  // ends with a blank line. An expected text that goes on from here must not bring a blank line of
  // its own unless the program writes a second one.
  return "\n OBSERVATIONS\n"
         "  Total number of observations read---------" +
         right_aligned(nread, 6) + "\n" + "  Number of directly extracted observations-" +
         right_aligned(ndirect, 6) + "\n" + "  Number of observations to be derived------" +
         right_aligned(nderived, 6) + "\n" + "  Number of observations to be used---------" +
         right_aligned(nused, 6) + "\n\n";
}

// The entries must end with their own line end, since the END line is joined on directly; without
// it the last entry and END would share a line.
std::string observation_data(const std::string& entries) {
  return "BEGIN OBSERVATION_DATA\n" + entries + "END OBSERVATION_DATA\n";
}

// Follows the same rule as observation_data about the final line end. The tests append the result
// to the observation blocks, because Problem takes both through its observations field.
std::string matrix_files(const std::string& entries) {
  return "BEGIN MATRIX_FILES\n" + entries + "END MATRIX_FILES\n";
}

const char* const kCovA = "COMPLETEMATRIX covA\n2 2\n1.0 0.5\n0.5 2.0\n";
// A 1 by 1 matrix, which fits a group with a single member: flows in the correlated data, c1 and
// c2 in the weights test.
const char* const kCovB = "COMPLETEMATRIX covB\n1 1\n4.0\n";

// Groups heads (covA) and flows (covB); o1, o2 in heads and f1 in flows.
const std::string kCorrelatedGroups =
    "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=heads COVMATRIX=covA\n"
    "  GROUPNAME=flows COVMATRIX=covB\nEND OBSERVATION_GROUPS\n";
// The entries carry no STATISTIC or STATFLAG because their groups take the weights from a matrix;
// an entry like this outside such a group is a stop case further down. o1 and o2 must stay next to
// each other, since a matrix is matched against a contiguous run of members.
const std::string kCorrelatedData = observation_data(
    "  OBSNAME=o1 OBSVALUE=1 GROUPNAME=heads\n"
    "  OBSNAME=o2 OBSVALUE=2 GROUPNAME=heads\n"
    "  OBSNAME=f1 OBSVALUE=3 GROUPNAME=flows\n");

// Starts with two line ends, so it stands after two blank lines when the text before it ends its
// own line. The tests add the rows straight after the rule of dashes and compare them character by
// character, trailing blanks included.
const std::string kObservationTableHeader =
    "\n\n OBSERVATION INFORMATION:\n\n"
    " OBSERVATION NAME         GROUP       OBS. VALUE      WEIGHT\n"
    " --------------------  ------------  ------------  ------------\n";

// The echo test also cuts its title off by searching for two line ends followed by three spaces.
// Changing the indent of the first heading line would break that search.
const std::string kGroupTableHeader =
    "\n\n OBSERVATION-GROUP INFORMATION:\n\n"
    "               NUM. OF         PLOT     WEIGHT    COV. MATRIX     DEP.\n"
    " GROUP NAME    MEMBERS  USE?  SYMBOL  MULTIPLIER  IF CORRELATED   TYPE\n"
    " ------------  -------  ----  ------  ----------  -------------  ------\n";

// The cases are brace lists filled by position, and the last four fields have the same type. Two
// of them swapped would still compile, so keep the order when adding a case.
struct StopCase {
  const char* name;
  std::string observations;  // the observation blocks and any MATRIX_FILES block
  // The file is set up under this fixed name in all cases, even with empty text, so a case that
  // wants its matrices read must say MATRIXFILE=cov.mat.
  std::string matrix_file;   // cov.mat
  std::string output_tail;
  // Kept apart from output_tail because the program may word or space a message differently in the
  // two places, or write it to the output alone; those cases have an empty string here.
  std::string console;
};

// Runs the cases in order, with a new directory and a new Problem for each, so that no file or
// setting of one case reaches the next. Fields of Problem that are not set here keep their
// defaults.
void run_stop_cases(const std::vector<StopCase>& cases) {
  for (const StopCase& c : cases) {
    // The cases share one line of checking code, so the trace is what tells in a failure message
    // which case it came from.
    SCOPED_TRACE(c.name);
    // Nothing refers to this object, but it has to be declared before the run and live until the
    // end of the case.
    TempDir dir;
    Problem p;
    p.observations = c.observations;
    p.other_files = {{"cov.mat", c.matrix_file}};
    expect_stop(run_problem(p), c.output_tail, c.console);
  }
}

// Covers the five STATFLAG words in mixed case and two groups that share one matrix name. The
// group's WTMULTIPLIER is applied after the statistic has been turned into a weight: q1 gives 3^2
// = 9 first and then 9 * 2 = 18.
TEST(ObservationChecksRun, WeightsOfEveryStatisticAndAReusedMatrix) {
  TempDir dir;
  Problem p;
  // g1 is given neither multiplier nor symbol, so its row in the group table shows the defaults
  // 1.00 and 1. c1 and c2 have one member each, as the 1 by 1 covB demands.
  p.observations =
      "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1\n  GROUPNAME=g2 WTMULTIPLIER=2 PLOTSYMBOL=4\n"
      "  GROUPNAME=c1 COVMATRIX=covB\n  GROUPNAME=c2 COVMATRIX=covB\n"
      "END OBSERVATION_GROUPS\n" +
      observation_data(
          "  OBSNAME=v1 OBSVALUE=1.5 STATISTIC=4 STATFLAG=var GROUPNAME=g1\n"
          "  OBSNAME=s1 OBSVALUE=-2.5 STATISTIC=0.5 STATFLAG=sd GROUPNAME=g1\n"
          "  OBSNAME=cv1 OBSVALUE=20 STATISTIC=0.1 STATFLAG=CV GROUPNAME=g1\n"
          "  OBSNAME=w1 OBSVALUE=1234.5 STATISTIC=4 STATFLAG=WT GROUPNAME=g2\n"
          "  OBSNAME=q1 OBSVALUE=0.012345 STATISTIC=3 STATFLAG=sqrwt GROUPNAME=g2\n"
          "  OBSNAME=m1 OBSVALUE=7 GROUPNAME=c1\n  OBSNAME=m2 OBSVALUE=8 GROUPNAME=c2\n") +
      matrix_files("  MATRIXFILE=cov.mat NMATRICES=2\n");
  // The names here must be those of the seven observations above, and the model output line must
  // hold a number for each of them. These numbers are simulated values and play no part in the
  // expected weights.
  p.instruction_text = "vif @\nl1 !v1! !s1! !cv1! !w1! !q1! !m1! !m2!\n";
  p.model_output_text = "1 2 3 4 5 6 7\n";
  // Two groups name covB, so two matrices are read and the first covB is
  // used twice.
  p.other_files = {{"cov.mat", std::string(kCovB) + kCovB}};
  ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 0) << run.output << run.console;
  // Weights 1/4, 1/0.5^2, 1/(0.1*20)^2, 4*2 and 3^2*2, as G12.5 writes them.
  const std::string observations =
      kObservationTableHeader +
      " v1                    G1              1.5000       0.25000    \n"
      " s1                    G1             -2.5000        4.0000    \n"
      " cv1                   G1              20.000       0.25000    \n"
      " w1                    G2              1234.5        8.0000    \n"
      " q1                    G2             0.12345E-01    18.000    \n"
      " m1                    C1              7.0000           matrix\n"
      " m2                    C2              8.0000           matrix\n";
  // Header and rows are searched for as one string, so the rows must follow each other in the
  // order of the input with nothing between them. Group names are printed in capitals, while
  // observation names keep their case.
  EXPECT_NE(run.output.find(observations), std::string::npos) << run.output;
  // The member counts 3, 2, 1 and 1 come from the GROUPNAME of the observations, not from the
  // group block. The matrix name appears as typed, unlike the group name beside it.
  const std::string groups =
      kGroupTableHeader +
      " G1                  3   T         1    1.00                     OBS   \n"
      " G2                  2   T         4    2.00                     OBS   \n"
      " C1                  1   T         1    1.00      covB           OBS   \n"
      " C2                  1   T         1    1.00      covB           OBS   \n";
  EXPECT_NE(run.output.find(groups), std::string::npos) << run.output;
  // Reuse is a warning and not a stop, as the exit status of 0 above shows. m2 is named because
  // its group is the second to take covB and m2 is that group's last member.
  const std::string reuse =
      "\n WARNING: Covariance matrix \"covB\" is being used more than once\n"
      "   in populating a variance-covariance matrix for all members.\n"
      "   The last member in the group causing the problem is\n"
      "   \"m2\" (UTL_COVMAT)\n";
  EXPECT_NE(run.output.find(reuse), std::string::npos) << run.output;
}

// The echo of a list of entries: every pair, then a rule.
std::string list_echo(const std::string& group,
                      const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The heading lines up with the columns below it: "Keyword" and 33 spaces make 40 characters,
  // the 38 of the first column and a gap of 2. The closing rule of 78 is 38 + 2 + 38. A group name
  // may have at most 12 characters and a keyword at most 38, since the padding is an unsigned
  // subtraction that would wrap.
  std::string text = "\n Keyword" + std::string(33, ' ') + "Value" + std::string(8, ' ') +
                     "Group = " + group + std::string(12 - group.size(), ' ') + "\n " +
                     std::string(38, '-') + "  " + std::string(38, '-') + "\n";
  for (const auto& [keyword, value] : pairs) {
    text += " " + keyword + std::string(38 - keyword.size(), ' ') + "  " + value + "\n";
  }
  return text + " " + std::string(78, '-') + "\n";
}

// Checks one unbroken stretch of output, so the order of the echoes is tested as well as their
// text. One group and one observation keep it readable; the weight at the end is 1/0.5^2 * 2 = 8.
TEST(ObservationChecksRun, EchoesOfTheObservationBlocksAtVerboseFive) {
  TempDir dir;
  Problem p;
  p.options = "BEGIN OPTIONS\n  VERBOSE=5\nEND OPTIONS\n";
  p.observations =
      "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1 WTMULTIPLIER=2\nEND OBSERVATION_GROUPS\n" +
      observation_data("  OBSNAME=o1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD GROUPNAME=g1\n");
  ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 0) << run.output << run.console;
  // Drops the title, because the echoes print the table under other titles. The search cannot
  // match at the start, where the two line ends are followed by a single space; it matches after
  // the title, and the + 1 skips one of the two line ends there.
  const std::string group_table = kGroupTableHeader.substr(kGroupTableHeader.find("\n\n   ") + 1);
  // The member count is the one part of the row that changes: 0 while the observations are still
  // unread, 1 once o1 has been put into the group. Width 9 ends the number under the last letter
  // of MEMBERS.
  auto g1_row = [](int members) {
    return " G1          " + right_aligned(members, 9) +
           "   T         1    2.00                     OBS   \n";
  };
  const std::vector<std::pair<std::string, std::string>> as_read = {{"OBSNAME", "o1"},
                                                                    {"OBSVALUE", "1.5"},
                                                                    {"STATISTIC", "0.5"},
                                                                    {"STATFLAG", "SD"},
                                                                    {"GROUPNAME", "g1"}};
  // The group's pairs go in directly after the entry's first pair.
  std::vector<std::pair<std::string, std::string>> grouped = as_read;
  // Works on a copy, since the two earlier echoes still expect the list as read. GROUPNAME then
  // stands in the list twice, once from the group in second place and once from the entry at the
  // end, seven pairs in all.
  grouped.insert(grouped.begin() + 1, {{"GROUPNAME", "g1"}, {"WTMULTIPLIER", "2"}});
  // The list as read is echoed twice, after the search for each of the two observation blocks,
  // although the input has no DERIVED_OBSERVATIONS. Both echoes leave the group name blank; it is
  // filled in, in capitals, once the group information has been inserted.
  const std::string expected =
      " Looking for input block \"OBSERVATION_GROUPS\" on unit     9\n\n"
      "       1 Item(s) of type GROUPNAME were read from OBSERVATION_GROUPS block \n"
      "\n Echo OBSERVATION_GROUPS input:\n" +
      list_echo("", {{"GROUPNAME", "g1"}, {"WTMULTIPLIER", "2"}}) +
      "\n OBSERVATION-GROUP INFORMATION (before inserting group information):\n" + group_table +
      g1_row(0) +
      " Looking for input block \"OBSERVATION_DATA\" on unit     9\n\n"
      "       1 Item(s) of type OBSNAME were read from OBSERVATION_DATA block \n"
      "\n Echo observation input:\n" +
      list_echo("", as_read) +
      " Looking for input block \"DERIVED_OBSERVATIONS\" on unit     9\n"
      "\n Echo observation input:\n" +
      list_echo("", as_read) + "\n Observations after inserting group information:\n" +
      list_echo("G1", grouped) + counts_report(1, 1, 0, 1) + "\n DEPENDENT-GROUP INFORMATION:\n" +
      group_table + g1_row(1) + kObservationTableHeader +
      " o1                    G1              1.5000        8.0000    \n" + kGroupTableHeader +
      g1_row(1) + " Looking for input block \"MODEL_INPUT_FILES\"";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output << "\nexpected:\n"
                                                          << expected;
}

// Group errors are collected before the run stops, so a case can expect several messages. Names
// are compared and reported in capitals, which makes g1 and G1 a repeat.
TEST(ObservationChecksRun, StopsOfTheObservationGroups) {
  // Shared by the cases with one error. Its opening line end gives the blank line after the last
  // message, and the count is right-aligned in the line.
  const std::string stop_line = "\n     1 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)\n";
  // With two bad values the messages come in the program's order, PLOTSYMBOL before WTMULTIPLIER,
  // not in that of the entry, and no count follows. 1.5 is refused because a plot symbol must be
  // an integer. In the last case the repeated name is reported ahead of the undefined group, and
  // the total is 2.
  run_stop_cases({
      {"an undefined group",
       "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1\nEND OBSERVATION_GROUPS\n" +
           observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD GROUPNAME=g1\n"
                            "  OBSNAME=o2 OBSVALUE=1 STATISTIC=1 STATFLAG=SD GROUPNAME=nogroup\n"),
       "", " *** ERROR: \"NOGROUP\" group not defined\n" + stop_line, ""},
      {"a group named twice in different cases",
       "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1\n  GROUPNAME=G1\nEND OBSERVATION_GROUPS\n" +
           observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD GROUPNAME=g1\n"),
       "", " *** ERROR: Group name \"G1\" repeated\n" + stop_line, ""},
      {"group values that are not numbers",
       "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1 WTMULTIPLIER=two PLOTSYMBOL=1.5\n"
       "END OBSERVATION_GROUPS\n" +
           observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD GROUPNAME=g1\n"),
       "",
       "\n *** ERROR: For keyword \"PLOTSYMBOL\" the value \"1.5\"\n"
       " can't be interpreted as an INTEGER -- STOP EXECUTION (UTL_FILTERLIST_I)\n"
       "\n *** ERROR: For keyword \"WTMULTIPLIER\" the value \"two\"\n"
       " can't be interpreted as a DOUBLE PRECISION -- STOP EXECUTION (UTL_FILTERLIST_D)\n",
       ""},
      {"both errors are counted",
       "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1\n  GROUPNAME=g1\nEND OBSERVATION_GROUPS\n" +
           observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD GROUPNAME=g3\n"),
       "",
       " *** ERROR: Group name \"G1\" repeated\n *** ERROR: \"G3\" group not defined\n"
       "\n     2 Error(s) -- STOP EXECUTION (UTL_GROUPLIST)\n",
       ""},
  });
}

// The checks run in stages, and the expected text shows how far a run got: most cases stop right
// after the counts report, the naming rule is applied after the table of weights has been printed,
// and an expected tail may therefore begin with table rows.
TEST(ObservationChecksRun, StopsOfTheObservationChecks) {
  const std::string one = counts_report(1, 1, 0, 1);
  // The leading line end belongs to the console text. In the output the counts report already ends
  // with a blank line, so the cases drop this character with substr(1) there; keeping it would ask
  // for two blank lines.
  const std::string wtosuse = "\n IF ASSIGNED, WTOSUSE must be: CONVERTOS, OBS, SIM, or NONE\n";
  // Compared character by character, so the spelling in the message must stay as it is here,
  // although the input keyword is WTOSCONSTANT.
  const std::string wtosconstant =
      "\n WEIGHTING WITH NONZERO WTCOSONSTANT REQUIRES StatFlag = CV \n";
  // Goes to both the output and the console, but the closing line about the failure follows a
  // blank line on the console alone.
  const std::string eqn_text =
      " Error in subroutine EQN_INI_INSTALL: equation number is greater than the\n"
      "   number of allocated equations.\n";
  // A missing STATISTIC or STATFLAG stops at the first observation that lacks one, so o3 goes
  // unmentioned after o2. Errors in forming weights are gathered over all observations instead:
  // three of four fail, and the valid o4 is not counted. An empty STATFLAG counts as given, passes
  // the first check and is caught in the second. CV with an observed value of 0 is refused because
  // the weight 1/(1 * 0)^2 would divide by zero.
  run_stop_cases({
      {"a WTOSUSE that is not one of the four words",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD WTOSUSE=maybe\n"), "",
       one + wtosuse.substr(1), wtosuse},
      {"a WTOSCONSTANT without STATFLAG CV",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD WTOSCONSTANT=2\n"), "",
       one + wtosconstant.substr(1), wtosconstant},
      {"neither STATISTIC nor STATFLAG", observation_data("  OBSNAME=o1 OBSVALUE=1\n"), "",
       one + " Error: STATISTIC is undefined for dependent \"o1\"\n"
             " Error: STATFLAG is undefined for dependent \"o1\"\n",
       ""},
      {"no STATISTIC", observation_data("  OBSNAME=o1 OBSVALUE=1 STATFLAG=SD\n"), "",
       one + " Error: STATISTIC is undefined for dependent \"o1\"\n", ""},
      {"a STATISTIC of 0 stops before any weight is formed",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=0 STATFLAG=var\n"), "",
       one + " Error: STATISTIC is non-positive for dependent \"o1\"\n", ""},
      {"the first observation that lacks STATFLAG stops the run",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"
                        "  OBSNAME=o2 OBSVALUE=1 STATISTIC=1\n  OBSNAME=o3 OBSVALUE=1\n"),
       "", counts_report(3, 3, 0, 3) + " Error: STATFLAG is undefined for dependent \"o2\"\n", ""},
      {"weight errors of all observations are counted",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=pct\n"
                        "  OBSNAME=o2 OBSVALUE=0 STATISTIC=1 STATFLAG=cv\n"
                        "  OBSNAME=o3 OBSVALUE=1 STATISTIC=1 STATFLAG=''\n"
                        "  OBSNAME=o4 OBSVALUE=1 STATISTIC=1 STATFLAG=sd\n"),
       "",
       counts_report(4, 4, 0, 4) +
           " *** ERROR: Invalid STATFLAG \"PCT\" for \"o1\"\n"
           " *** Error: STATFLAG cannot be CV for dependent \"o2\" because observed value is zero\n"
           " *** ERROR: No STATFLAG entered for \"o3\"\n"
           "      3 ERRORS -- STOP EXECUTION (DEP_INI_FILTERLIST)\n",
       ""},
      {"an observed value that is not a number",
       observation_data("  OBSNAME=o1 OBSVALUE=abc STATISTIC=1 STATFLAG=SD\n"), "",
       one + "\n *** WARNING: For keyword \"OBSVALUE\" the value \"abc\"\n"
             " can't be interpreted as a DOUBLE PRECISION -- (UTL_FILTER_D)\n"
             "\n *** ERROR: For keyword \"OBSVALUE\" the value \"abc\"\n"
             " can't be interpreted as a DOUBLE PRECISION -- (UTL_FILTER_D)\n",
       ""},
      {"an observation without an observed value",
       observation_data("  OBSNAME=o1 STATISTIC=1 STATFLAG=SD\n"), "",
       one + " Error: No observed value (VALUE, OBSVALUE or REFVALUE) given for dependent \"o1\"\n",
       ""},
      {"a derived observation",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n") +
           "BEGIN DERIVED_OBSERVATIONS\n"
           "  OBSNAME=d1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD EQUATION=o1*2\n"
           "END DERIVED_OBSERVATIONS\n",
       "", counts_report(2, 1, 1, 2) + eqn_text + " EQN_INI_INSTALL reported failure\n",
       eqn_text + "\n EQN_INI_INSTALL reported failure\n"},
      {"names against the naming rule",
       observation_data("  OBSNAME=1o OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"
                        "  OBSNAME=a.b:c&d#e_9 OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"
                        "  OBSNAME=a$b OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"),
       "",
       " 1o                    DefaultObs      1.0000        1.0000    \n"
       " a.b:c&d#e_9           DefaultObs      1.0000        1.0000    \n"
       " a$b                   DefaultObs      1.0000        1.0000    \n"
       " ERROR: Name \"1o\" does not comply with naming convention (UTL_CHECK_NAMES)\n"
       " ERROR: Name \"a$b\" does not comply with naming convention (UTL_CHECK_NAMES)\n",
       ""},
      // Names are compared without regard to case, in both blocks together;
      // every repeat is reported before the stop.
      {"names given twice",
       observation_data("  OBSNAME=o1 OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"
                        "  OBSNAME=o2 OBSVALUE=1 STATISTIC=1 STATFLAG=SD\n"
                        "  OBSNAME=O1 OBSVALUE=2 STATISTIC=1 STATFLAG=SD\n") +
           "BEGIN DERIVED_OBSERVATIONS\n"
           "  OBSNAME=o2 OBSVALUE=1 STATISTIC=1 STATFLAG=SD EQUATION=o1*2\n"
           "END DERIVED_OBSERVATIONS\n",
       "",
       "\n ERROR: Observation name given more than once: \"O1\" (DEP_INI_READ)\n"
       " ERROR: Observation name given more than once: \"o2\" (DEP_INI_READ)\n",
       ""},
  });
}

// The cases follow the reading of the matrices: finding the block, finding entries in it, opening
// the file, comparing the number of matrices, and reading them.
TEST(ObservationChecksRun, StopsOfTheMatrixFiles) {
  const std::string before = counts_report(3, 3, 0, 3) + "\n MATRICES\n";
  // Both matrices go into one file one after the other, so NMATRICES decides how many are taken
  // from it.
  const std::string two_matrices = std::string(kCovA) + kCovB;
  // The number needed is that of groups with a COVMATRIX, not of different names: covA, covB and
  // covB again need three matrices. The message has a separate singular form for one matrix. The
  // search for a missing block reads on to the end of the input, which is why the model file
  // blocks are noted as ignored before the error.
  run_stop_cases({
      {"no MATRIX_FILES block", kCorrelatedGroups + kCorrelatedData, two_matrices,
       before + " NOTE: Input block named \"MODEL_INPUT_FILES\" will be ignored.\n"
                " NOTE: Input block named \"MODEL_OUTPUT_FILES\" will be ignored.\n"
                "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
                " MATRIX_FILES block\n",
       ""},
      {"a MATRIX_FILES block without entries",
       kCorrelatedGroups + kCorrelatedData + matrix_files("  NMATRICES=2\n"), two_matrices,
       "\n No matrix files found in MATRIX_FILES input block\n",
       " No matrix files found in MATRIX_FILES input block\n"},
      {"a matrix file that does not exist",
       kCorrelatedGroups + kCorrelatedData + matrix_files("  MATRIXFILE=none.mat\n"), two_matrices,
       before + " Error opening file: \"none.mat\"\n", " Error opening file: \"none.mat\"\n"},
      // NMATRICES is 1 unless given.
      {"one matrix read where two are needed",
       kCorrelatedGroups + kCorrelatedData + matrix_files("  MATRIXFILE=cov.mat\n"), two_matrices,
       before + " Error: Expected to read    2 variance-covariance matrices but only 1 matrix\n"
                "   is specified in the MATRIX_FILES input block\n",
       " Error: Expected to read    2 variance-covariance matrices but only 1 matrix\n"
       "   is specified in the MATRIX_FILES input block\n"},
      {"two matrices read where three are needed",
       "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=heads COVMATRIX=covA\n"
       "  GROUPNAME=flows COVMATRIX=covB\n  GROUPNAME=more COVMATRIX=covB\n"
       "END OBSERVATION_GROUPS\n" +
           observation_data("  OBSNAME=o1 OBSVALUE=1 GROUPNAME=heads\n"
                            "  OBSNAME=o2 OBSVALUE=2 GROUPNAME=heads\n"
                            "  OBSNAME=f1 OBSVALUE=3 GROUPNAME=flows\n"
                            "  OBSNAME=m1 OBSVALUE=3 GROUPNAME=more\n") +
           matrix_files("  MATRIXFILE=cov.mat NMATRICES=2\n"),
       two_matrices,
       counts_report(4, 4, 0, 4) + "\n MATRICES\n" +
           " Error: Expected to read    3 variance-covariance matrices but only    2\n"
           "   matrices are specified in the MATRIX_FILES input block\n",
       " Error: Expected to read    3 variance-covariance matrices but only    2\n"
       "   matrices are specified in the MATRIX_FILES input block\n"},
      // The file is open on the first free unit after the two main files.
      {"more matrices asked of a file than it holds",
       kCorrelatedGroups + kCorrelatedData + matrix_files("  MATRIXFILE=cov.mat NMATRICES=3\n"),
       kCovA,
       before + " Error reading file opened on unit      11:\n"
                " Expected matrix-format keyword, either: COMPLETEMATRIX or COMPRESSEDMATRIX,\n"
                " but read: \"                \".  (UTL_READMATRIX_CDM)\n",
       ""},
  });
}

// Here the matrices are read without trouble and the stop comes when they are fitted to the groups
// or when the log determinant is taken.
TEST(ObservationChecksRun, StopsOfTheWeightMatrix) {
  const std::string before = counts_report(3, 3, 0, 3) + "\n MATRICES\n";
  // Asks for two matrices, as many as kCorrelatedGroups needs; any fewer would stop the run at the
  // count check before the weight matrix is reached.
  const std::string read_both = matrix_files("  MATRIXFILE=cov.mat NMATRICES=2\n");
  const std::string logdet =
      " ERROR: Failed in calculation of log determinant of variance-covariance\n"
      "   matrix for dependents; matrix may not be invertible (it is singular or not\n"
      "   positive definite)\n";
  // The covC case has the right number and sizes of matrices, so the name alone fails. With f1
  // between o1 and o2 the contiguous run of heads is 1 long against a dimension of 2. The
  // indefinite matrix has determinant 1 * 1 - 2 * 2 = -3. With entries of 1e-300 the products
  // underflow to zero in double precision, so the case also covers a matrix whose entries are all
  // tiny.
  run_stop_cases({
      {"no matrix of the group's name", kCorrelatedGroups + kCorrelatedData + read_both,
       std::string(kCovA) + "COMPLETEMATRIX covC\n1 1\n4.0\n",
       before + " ERROR: No match found for CovMatrix \"covB\" (UTL_COVMAT)\n", ""},
      {"members of a correlated group that are not contiguous",
       kCorrelatedGroups +
           observation_data("  OBSNAME=o1 OBSVALUE=1 GROUPNAME=heads\n"
                            "  OBSNAME=f1 OBSVALUE=3 GROUPNAME=flows\n"
                            "  OBSNAME=o2 OBSVALUE=2 GROUPNAME=heads\n") +
           read_both,
       std::string(kCovA) + kCovB,
       before + "\n ERROR: Number of contiguous members listed for group \"HEADS\"\n"
                "   is      1, which is inconsistent with dimension (     2 by      2)\n"
                "   of covariance matrix \"covA\" (UTL_COVMAT)\n",
       ""},
      {"a matrix that is not positive definite", kCorrelatedGroups + kCorrelatedData + read_both,
       "COMPLETEMATRIX covA\n2 2\n1.0 2.0\n2.0 1.0\n" + std::string(kCovB), before + logdet,
       logdet},
      // Round-off leaves the zero eigenvalue slightly positive.
      {"a singular matrix", kCorrelatedGroups + kCorrelatedData + read_both,
       "COMPLETEMATRIX covA\n2 2\n1e-300 1e-300\n1e-300 1e-300\n" + std::string(kCovB),
       before + logdet, logdet},
      // Variances 24 orders of magnitude apart with correlation one:
      // sqrt(1e-7 * 2.5e17) = 158113.88300841898.
      {"a singular matrix in mixed units", kCorrelatedGroups + kCorrelatedData + read_both,
       "COMPLETEMATRIX covA\n2 2\n1e-7 158113.88300841898\n158113.88300841898 2.5e17\n" +
           std::string(kCovB),
       before + logdet, logdet},
  });
}

// The same variances with a small covariance: a regular matrix whatever the
// units, used for the weights and run to the end.
TEST(ObservationChecksRun, AMatrixInMixedUnitsIsAccepted) {
  // The counterpart of the last stop case, showing that a wide spread of variances alone is no
  // reason to stop. The correlation is about -3e-9 / 158114, or -2e-14, so the determinant stays
  // near 1e-7 * 2.5e17 = 2.5e10 and is clearly positive.
  TempDir dir;
  Problem p;
  p.observations =
      kCorrelatedGroups + kCorrelatedData + matrix_files("  MATRIXFILE=cov.mat NMATRICES=2\n");
  p.other_files = {
      {"cov.mat", "COMPLETEMATRIX covA\n2 2\n1e-7 -3e-9\n-3e-9 2.5e17\n" + std::string(kCovB)}};
  // Names the three observations of kCorrelatedData, so the two must be changed together, along
  // with the three numbers of the model output.
  p.instruction_text = "vif @\nl1 !o1! !o2! !f1!\n";
  p.model_output_text = "1 2 3\n";
  const ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 0) << run.output << run.console;
  // Looked for in addition to the exit status, so that the run is known to have reached its
  // closing line.
  EXPECT_NE(run.output.find(" Normal termination of KALVORIN"), std::string::npos);
}

}  // namespace
}  // namespace kalvorin::testing
