// Initialisation reads every block into one problem value: counts from its
// sizes, the dependents with their weights and report details, and the
// model-interface description with its copies for the parallel runs.
#include "driver/initialisation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/run_settings.h"
#include "matrix/cd_matrix.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::write_file;

const char* const kMainInput =
    "BEGIN OPTIONS\n  VERBOSE=0\nEND OPTIONS\n"
    "BEGIN CONTROL_DATA\n  OUTNAME=run1\nEND CONTROL_DATA\n"
    "BEGIN MODEL_COMMAND_LINES\n  COMMAND=true\nEND MODEL_COMMAND_LINES\n"
    "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes\n"
    "  PARAMNAME=bb STARTVALUE=2\n  PARAMNAME=c STARTVALUE=3 ADJUSTABLE=yes\n"
    "END PARAMETER_DATA\n"
    "BEGIN OBSERVATION_GROUPS\n  GROUPNAME=g1\n  GROUPNAME=g2 WTMULTIPLIER=2 PLOTSYMBOL=4\n"
    "END OBSERVATION_GROUPS\n"
    "BEGIN OBSERVATION_DATA\n"
    "  OBSNAME=o1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD GROUPNAME=g1\n"
    "  OBSNAME=o2 OBSVALUE=-2 STATISTIC=4 STATFLAG=WT GROUPNAME=g2\n"
    "END OBSERVATION_DATA\n"
    "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n"
    "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\n"
    "END MODEL_OUTPUT_FILES\n";

void write_model_files() {
  write_file("m.tpl", "vtf @\nvalue @a   @ @c       @\n");
  write_file("m.ins", "vif @\nl1 !o1! !o2!\n");
}

TEST(InitialisationTest, ReturnsTheProblemItRead) {
  testing::TempDir dir;
  testing::TestContext t;
  testing::open_main_input(t.ctx, kMainInput);
  write_model_files();
  testing::CapturedOutput out(t.ctx.units);

  RunState run;
  const Problem problem = run_initialisation(t.ctx, run);
  EXPECT_EQ(problem.options.outname, "run1");
  EXPECT_TRUE(problem.options.derivatives_interface_file.empty());
  EXPECT_EQ(problem.npar(), 3);
  EXPECT_EQ(problem.nadj(), 2);
  EXPECT_EQ(problem.ndep(), 2);
  // Widths of the spaces; one that no template cites gets 1000.
  EXPECT_EQ(problem.parameters.template_width, (std::vector<int>{6, 1000, 10}));

  const ProblemDependents& d = problem.dependents;
  EXPECT_EQ(d.weights.names, (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(d.observed, (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(d.group, (std::vector<std::string>{"G1", "G2"}));
  EXPECT_EQ(d.plot_symbol, (std::vector<int>{1, 4}));
  EXPECT_EQ(d.correlated, (std::vector<bool>{false, false}));
  // Variances 0.5^2 and 1/(4 x 2): weights 4 and 8.
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(d.weights.weight_matrix, 1, 1), 4.0);
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(d.weights.weight_matrix, 2, 2), 8.0);
  EXPECT_DOUBLE_EQ(UTL_GETVAL_CDM(d.weights.sqrt_weight_matrix, 2, 2), std::sqrt(8.0));
  EXPECT_NEAR(d.weights.log_determinant, std::log(0.25 * 0.125), 1e-12);

  const ModelInterfaceTable& mio = problem.model_interface;
  EXPECT_EQ(mio.MODINFILE, (std::vector<std::string>{"m.in"}));
  EXPECT_EQ(mio.marker_delimiter, (std::vector<char>{'@'}));
  EXPECT_EQ(mio.CATEGORY, (std::vector<std::string>{"0"}));

  const ModelRunSetup setup = model_run_setup(t.ctx, problem, -1);
  EXPECT_EQ(setup.parameter_names, (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_EQ(setup.observation_names, d.weights.names);
  run_clean_up(t.ctx, run);
}

// The dependents' tables live in the problem alone: a second read in the
// same process, with a run state of its own and no reset of the dependents
// between, gives the same problem.
TEST(InitialisationTest, ASecondReadInTheSameProcessGivesTheSameDependents) {
  testing::TempDir dir;
  write_model_files();
  std::vector<Problem> problems;
  for (int read = 0; read < 2; ++read) {
    testing::TestContext t;
    testing::open_main_input(t.ctx, kMainInput);
    testing::CapturedOutput out(t.ctx.units);
    RunState run;
    problems.push_back(run_initialisation(t.ctx, run));
    run_clean_up(t.ctx, run);
  }
  const ProblemDependents& first = problems[0].dependents;
  const ProblemDependents& second = problems[1].dependents;
  EXPECT_EQ(second.weights.names, first.weights.names);
  EXPECT_EQ(second.observed, first.observed);
  EXPECT_EQ(second.group, first.group);
  EXPECT_EQ(second.plot_symbol, first.plot_symbol);
  EXPECT_EQ(second.weights.weight_matrix.DVAL, first.weights.weight_matrix.DVAL);
  EXPECT_EQ(second.weights.log_determinant, first.weights.log_determinant);
  EXPECT_EQ(second.weights.names.size(), 2u);
}

}  // namespace
}  // namespace kalvorin
