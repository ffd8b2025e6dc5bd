// Fixture of the sensitivity tests: a working directory, the main output
// file on unit IOUT, the program state reset around each test, a fresh
// state of the subsystem, and a small parameter table: k1 and k2
// adjustable, "fixed" between them not.
#ifndef KALVORIN_SENSITIVITY_TEST_FIXTURE_H_
#define KALVORIN_SENSITIVITY_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/legacy_context.h"
#include "base/run_settings.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_problem.h"
#include "sensitivity/sensitivity_state.h"
#include "test_util.h"

namespace kalvorin {

class SensitivityTest : public ::testing::Test {
 protected:
  void SetUp() override { restart_output(true); }
  void TearDown() override { testing::reset_program_state(); }

  // Starts the main output file afresh; RESET also clears all program state
  // and the subsystem's.
  void restart_output(bool reset = false) {
    if (reset) {
      testing::reset_program_state();
      state = SensitivityState{};
    }
    unit_close(IOUT);
    ASSERT_EQ(unit_open(IOUT, "KALVORIN.out", FileStatus::kReplace, FileAction::kWrite), 0);
  }

  // What has been written to the main output file (which is then closed).
  std::string output() {
    unit_close(IOUT);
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
  // The transitional context: the readers of the input folder that the
  // routines call still read its units.
  RunContext& ctx = legacy_context();
};

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_TEST_FIXTURE_H_
