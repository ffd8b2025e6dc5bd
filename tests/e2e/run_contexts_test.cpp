// Two runs made one after the other in this one process, each in a run
// context of its own, give what the program gives for each problem run
// alone in a process of its own: no state of the first run reaches the
// second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_context.h"
#include "control_loop_fixture.h"
#include "driver/program.h"
#include "e2e_util.h"
#include "platform/env.h"

namespace kalvorin::testing {
namespace {

// What a run leaves that the next run must not see changed: its console,
// its diagnostics, KALVORIN.out and the scaled sensitivities.
struct RunResults : ProgramRun {
  std::string su;
};

// Model values linear in p and q, so that both difference schemes give
// their sensitivities exactly; the two problems differ in their output
// level and their perturbations.
Problem central_problem() {
  Problem p = model_problem({"p + q", "2 * p + 3 * q", "p - q"},
                            "BEGIN PARAMETER_DATA\n"
                            "  PARAMNAME=p STARTVALUE=4 ADJUSTABLE=yes ISENMETHOD=2\n"
                            "  PARAMNAME=q STARTVALUE=2 ADJUSTABLE=yes ISENMETHOD=2"
                            " PERTURBRAT=0.05\n"
                            "END PARAMETER_DATA\n");
  p.options = "BEGIN OPTIONS\n  VERBOSE=5\nEND OPTIONS\n";
  return p;
}

Problem forward_problem() {
  return model_problem({"3 * p", "p + 4 * q", "q"},
                       "BEGIN PARAMETER_DATA\n"
                       "  PARAMNAME=p STARTVALUE=1.5 ADJUSTABLE=yes\n"
                       "  PARAMNAME=q STARTVALUE=2.5 ADJUSTABLE=yes PERTURBMIN=0.1\n"
                       "END PARAMETER_DATA\n");
}

RunResults alone_in_a_process(const Problem& problem) {
  TempDir dir;
  const ProgramRun run = run_problem(problem);
  return {run, read_file("run1._su")};
}

// The run in CTX, whose arguments are set here, as main makes it.
RunResults in_this_process(RunContext& ctx, const Problem& problem) {
  TempDir dir;
  problem.write();
  ctx.arguments = {"kalvorin", "main.in"};
  RunResults results;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  results.exit_status = run_in_context(ctx);
  results.errors = ::testing::internal::GetCapturedStderr();
  results.console = mask_clock_lines(::testing::internal::GetCapturedStdout());
  results.output = mask_clock_lines(read_file("KALVORIN.out"));
  results.su = read_file("run1._su");
  return results;
}

// The run in a fresh context of its own, with an operating system of its
// own.
RunResults in_a_fresh_context(const Problem& problem) {
  SystemEnv system;
  RunContext ctx(system);
  return in_this_process(ctx, problem);
}

void expect_same(const RunResults& in_process, const RunResults& alone) {
  EXPECT_EQ(in_process.exit_status, alone.exit_status);
  EXPECT_EQ(in_process.console, alone.console);
  EXPECT_EQ(in_process.errors, alone.errors);
  EXPECT_EQ(in_process.output, alone.output);
  EXPECT_EQ(in_process.su, alone.su);
}

class RunContexts : public ::testing::Test {
 protected:
  void SetUp() override {
    central_alone_ = alone_in_a_process(central_problem());
    forward_alone_ = alone_in_a_process(forward_problem());
    // Both are whole runs, or the comparison proves nothing.
    ASSERT_EQ(central_alone_.exit_status, 0) << central_alone_.output;
    ASSERT_EQ(forward_alone_.exit_status, 0) << forward_alone_.output;
    ASSERT_NE(central_alone_.su, "");
    ASSERT_NE(forward_alone_.su, "");
  }

  RunResults central_alone_, forward_alone_;
};

TEST_F(RunContexts, TwoRunsInOneProcessGiveWhatTwoProcessesGive) {
  const RunResults central = in_a_fresh_context(central_problem());
  const RunResults forward = in_a_fresh_context(forward_problem());
  expect_same(central, central_alone_);
  expect_same(forward, forward_alone_);
}

}  // namespace
}  // namespace kalvorin::testing
