// Fixture of the sensitivity tests: a working directory, a run context of
// the test's own with the main output file on unit IOUT, a fresh state of
// the subsystem, and a small parameter table: k1 and k2 adjustable, "fixed"
// between them not.
#ifndef KALVORIN_SENSITIVITY_TEST_FIXTURE_H_
#define KALVORIN_SENSITIVITY_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_problem.h"
#include "sensitivity/sensitivity_state.h"
#include "test_util.h"

namespace kalvorin {

class SensitivityTest : public ::testing::Test {
 protected:
  void SetUp() override { restart_output(); }

  // Starts the main output file afresh; FRESH also gives the test a new run
  // context (every unit closed, the settings as at start) and a new state of
  // the subsystem.
  void restart_output(bool fresh = false) {
    if (fresh) {
      context_.emplace(system_);
      state = SensitivityState{};
    }
    ctx.units.close(IOUT);
    ASSERT_EQ(ctx.units.open(IOUT, "KALVORIN.out", FileStatus::kReplace, FileAction::kWrite), 0);
  }

  // What has been written to the main output file (which is then closed).
  std::string output() {
    ctx.units.close(IOUT);
    return testing::read_file("KALVORIN.out");
  }

  int npar() const { return static_cast<int>(names.size()); }
  int nadj() const { return static_cast<int>(iptr.size()); }
  int ndep() const { return static_cast<int>(dependents.size()); }

  // The tables below as the routines read them; they see later changes.
  SensitivityProblem problem() const {
    return {.parameter_names = names,
            .values = values,
            .adjustable = adjustable,
            .ln = ln,
            .bscal = bscal,
            .isenmethod = isenmethod,
            .template_width = nw,
            .iptr = iptr,
            .increments = increments,
            .dependent_names = dependents};
  }

  testing::TempDir dir_;
  std::vector<std::string> names = {"k1", "fixed", "k2"};
  std::vector<double> values = {2.0, 7.0, -5.0};
  std::vector<bool> adjustable = {true, false, true};
  std::vector<int> iptr = {1, 3};
  std::vector<int> isenmethod = {1, 1, 1};
  std::vector<int> nw = {10, 10, 10};
  std::vector<int> ln = {0, 0, 0};
  std::vector<double> bscal = {1.0, 1.0, 1.0};
  std::vector<double> increments = {0.02, -0.05};  // PERTURBRAT 0.01 times 2.0 and -5.0
  std::vector<std::string> dependents = {"o1", "o2", "o3"};
  SensitivityState state;
  // After the directory, so that its units are closed before it goes; made
  // anew in place, so CTX always names the current one.
  SystemEnv system_;
  std::optional<RunContext> context_{std::in_place, system_};
  RunContext& ctx = *context_;
};

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_TEST_FIXTURE_H_
