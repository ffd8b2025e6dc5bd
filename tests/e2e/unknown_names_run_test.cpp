// Misspelt keywords and block labels in a whole run: the analysis and its
// layouts are what they are without them, and standard error names each.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Runs PROBLEM with its standard output in `console` and standard error in
// err.txt.
ProgramRun run_kalvorin_problem_stdout(const Problem& problem) {
  problem.write();
  return run_kalvorin("main.in 2>err.txt");
}

TEST(UnknownNamesRun, WarningsOnStandardErrorLeaveTheLayoutsAlone) {
  TempDir dir;
  Problem sound;
  sound.options = "BEGIN OPTIONS\n  VERBOSE=1\nEND OPTIONS\n";
  const ProgramRun expected = run_kalvorin_problem_stdout(sound);

  Problem misspelt = sound;
  misspelt.parameters =
      "BEGIN PARAMETER_GROUPZ\n  GROUPNAME=g1\nEND PARAMETER_GROUPZ\n"
      "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes PERTURBRATE=0.5\n"
      "  PARAMNAME=bb STARTVALUE=2\nEND PARAMETER_DATA\n";
  misspelt.model_output_files += "BEGIN PARALLEL_CONTROLZ\n  PARALLEL=yes\nEND PARALLEL_CONTROLZ\n";
  const ProgramRun run = run_kalvorin_problem_stdout(misspelt);

  EXPECT_EQ(expected.exit_status, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(read_file("err.txt"),
            "kalvorin: warning: unknown block \"PARAMETER_GROUPZ\" (file \"main.in\", line 10) is "
            "not read; did you mean PARAMETER_GROUPS?\n"
            "kalvorin: warning: unknown keyword \"PERTURBRATE\" in block PARAMETER_DATA (file "
            "\"main.in\", line 14) is not read; did you mean PERTURBRAT?\n"
            "kalvorin: warning: unknown block \"PARALLEL_CONTROLZ\" (file \"main.in\", line 26) is "
            "not read; did you mean PARALLEL_CONTROL?\n");
}

}  // namespace
}  // namespace kalvorin::testing
