// Fixture of the dependents tests: a main input file on unit IN, the main
// output file on unit IOUT, and a fresh state of the module for each test.
#ifndef KALVORIN_TESTS_DEPENDENTS_FIXTURE_H_
#define KALVORIN_TESTS_DEPENDENTS_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/text_util.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_tables.h"
#include "equations/equation_store.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {

class DependentsTest : public ::testing::Test {
 protected:
  // A fresh context for each test, and for each case of a test that calls
  // TearDown and SetUp between its cases.
  void SetUp() override {
    context_.emplace(system_);
    state_ = DependentState{};
    ASSERT_EQ(ctx().units.open(IOUT, "KALVORIN.out", FileStatus::kReplace, FileAction::kWrite), 0);
  }
  void TearDown() override { context_.reset(); }  // closes every unit

  RunContext& ctx() { return *context_; }

  // Writes the main input file and opens it on unit IN.
  void open_input(const std::string& text) {
    testing::write_file("main.in", text);
    ASSERT_EQ(ctx().units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead), 0);
  }

  // Reads the observation blocks of TEXT and allocates the work storage.
  int read_observations(const std::string& text) {
    open_input(text);
    const DependentCounts counts = DEP_INI_READ(ctx(), state_, IN, IOUT, true);
    DEP_INI_ALLOC(state_);
    ncovmat_ = counts.ncovmatgroups;
    return counts.ndep;
  }

  // Lines written to the main output file so far (the file is closed).
  std::vector<std::string> output_lines() {
    ctx().units.close(IOUT);
    return testing::read_lines("KALVORIN.out");
  }
  std::string output() {
    ctx().units.close(IOUT);
    return testing::read_file("KALVORIN.out");
  }

  // True when OUTPUT holds LINE as one whole line.
  static bool has_line(const std::vector<std::string>& output, const std::string& line) {
    for (const std::string& l : output) {
      if (l == line) return true;
    }
    return false;
  }

  testing::TempDir dir_;  // made first, so that the context closes its files before it goes
  SystemEnv system_;
  // The test's own run context; the block readers work on its units.
  std::optional<RunContext> context_;
  DependentState state_;
  EquationStore equations_;
  int ncovmat_ = 0;  // matrices counted by the last read_observations
};

}  // namespace kalvorin

#endif  // KALVORIN_TESTS_DEPENDENTS_FIXTURE_H_
