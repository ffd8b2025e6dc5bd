/*
 * Checks that the screening keywords are read with their defaults, that unusable values stop the
 * run with the right text, and that parameter ranges are judged correctly. The keyword tests go
 * through the real reading of an OPTIONS block, and the fixture keeps the captured output so that
 * it can be examined after a stop. The range tests call the check directly with hand-made ranges.
 * A stop shows up as a StopRequest exception, which lets a test go on to its next case.
 */
#include "screening/morris_options.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/run_settings.h"
#include "base/stop.h"
#include "driver/options.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

class ScreeningOptionsTest : public testing::ContextTest {
 protected:
  // Reads OPTIONS holding KEYWORDS the way the run does, in a run context of
  // its own.
  void read(const std::string& keywords, RunOptions& options) {
    // A fresh context for each call keeps units and input of one case from leaking into the next.
    testing::TestContext run;
    testing::open_main_input(run.ctx, "BEGIN OPTIONS\n " + keywords +
                                          "\nEND OPTIONS\nBEGIN CONTROL_DATA\nEND CONTROL_DATA\n");
    CapturedOutput out(run.ctx.units);
    try {
      BAS_INI_OPTIONS(run.ctx, IN, IOUT, options);
    } catch (const StopRequest&) {
      // The capture is destroyed when the exception leaves this function, so its text is saved
      // first; rethrowing lets the caller still see the stop.
      output_ = out.text();
      throw;
    }
    output_ = out.text();
  }
  TempDir dir_;
  std::string output_;
};

TEST_F(ScreeningOptionsTest, KeywordsAndTheirDefaults) {
  // The first case sets no screening keyword and shows the defaults; the third shows that the
  // trajectories are read even when no method is chosen; the others cover letter case and a
  // negative seed.
  const struct {
    const char* keywords;
    bool morris;
    int trajectories, levels;
    std::int64_t seed;
  } cases[] = {
      {"VERBOSE=3", false, 10, 4, 1},
      {"GLOBAL=morris", true, 10, 4, 1},
      {"GLOBAL = NONE MORRIS_TRAJECTORIES=3", false, 3, 4, 1},
      {"GLOBAL=Morris MORRIS_TRAJECTORIES=25 MORRIS_LEVELS=8 SEED=-42", true, 25, 8, -42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    RunOptions options;
    options.screening.morris = !c.morris;  // a stale setting is not kept
    read(c.keywords, options);
    EXPECT_EQ(options.screening.morris, c.morris);
    EXPECT_EQ(options.screening.trajectories, c.trajectories);
    EXPECT_EQ(options.screening.levels, c.levels);
    EXPECT_EQ(options.screening.seed, c.seed);
  }
}

TEST_F(ScreeningOptionsTest, ValuesThatCannotBeUsedStopTheRun) {
  // Each case breaks exactly one rule, so the closing count must be 1. The level cases cover both
  // halves of the rule: 5 is odd, while 0 is even but too small.
  const struct {
    const char* keywords;
    const char* message;
  } cases[] = {
      {"GLOBAL=sobol",
       " ERROR: GLOBAL = \"sobol\" in the OPTIONS block is not a method: give NONE or MORRIS\n"},
      {"GLOBAL=MORRIS MORRIS_TRAJECTORIES=1",
       " ERROR: MORRIS_TRAJECTORIES = 1 in the OPTIONS block: the spread of the effects needs at "
       "least 2\n"},
      {"GLOBAL=MORRIS MORRIS_LEVELS=5",
       " ERROR: MORRIS_LEVELS = 5 in the OPTIONS block: give an even number, at least 2\n"},
      {"GLOBAL=MORRIS MORRIS_LEVELS=0",
       " ERROR: MORRIS_LEVELS = 0 in the OPTIONS block: give an even number, at least 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    RunOptions options;
    // If nothing were thrown, output_ would still be filled by the normal path, so the two text
    // checks below remain meaningful.
    EXPECT_THROW(read(c.keywords, options), StopRequest);
    EXPECT_NE(output_.find(c.message), std::string::npos) << output_;
    EXPECT_NE(output_.find("     1 Error(s) encountered -- STOP EXECUTION (GLOBAL = MORRIS)\n"),
              std::string::npos)
        << output_;
  }
}

TEST(ScreeningRanges, EveryRangeThatCannotBeSampledIsNamed) {
  const double none = std::numeric_limits<double>::max();  // an unset bound
  // The cases include both sides of the rules: k1 may start at 0 because it is not logarithmic,
  // while k8 with the same lower bound may not. k5 breaks several rules but must give a single
  // message, since missing bounds are tested first.
  const struct {
    ParameterRange range;
    const char* error;  // nullptr: none
  } cases[] = {
      {{"k1", 0.0, 1.0, false}, nullptr},
      {{"k2", 0.5, 10.0, true}, nullptr},
      {{"k3", none, 1.0, false},
       "Parameter \"k3\" has no LOWERBOUND in PARAMETER_DATA: GLOBAL = MORRIS samples every "
       "adjustable parameter between its two bounds"},
      {{"k4", 0.0, none, false},
       "Parameter \"k4\" has no UPPERBOUND in PARAMETER_DATA: GLOBAL = MORRIS samples every "
       "adjustable parameter between its two bounds"},
      {{"k5", none, none, true},
       "Parameter \"k5\" has no LOWERBOUND and no UPPERBOUND in PARAMETER_DATA: GLOBAL = MORRIS "
       "samples every adjustable parameter between its two bounds"},
      {{"k6", 2.0, 2.0, false}, "Parameter \"k6\": LOWERBOUND 2.0 is not below UPPERBOUND 2.0"},
      {{"k7", 3.0, -1.0, false}, "Parameter \"k7\": LOWERBOUND 3.0 is not below UPPERBOUND -1.0"},
      {{"k8", 0.0, 5.0, true},
       "Parameter \"k8\" is log-transformed (LN = 1) but its LOWERBOUND 0.0 is not above 0"},
      {{"k9", -2.0, 5.0, true},
       "Parameter \"k9\" is log-transformed (LN = 1) but its LOWERBOUND -2.0 is not above 0"},
  };
  // All ranges go in with one call, so the comparison also checks that messages keep the order of
  // the ranges and that good ranges add nothing.
  std::vector<ParameterRange> ranges;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    ranges.push_back(c.range);
    if (c.error != nullptr) expected.push_back(c.error);
  }
  EXPECT_EQ(range_errors(ranges), expected);
}

TEST_F(ScreeningOptionsTest, RangesStopTheRunOnlyForTheScreening) {
  // Both ranges are bad, one for equal bounds and one for a logarithm from 0, so the second half
  // can tell a full report from one that ends at the first error.
  const std::vector<ParameterRange> ranges = {{"a", 1.0, 1.0, false}, {"b", 0.0, 1.0, true}};
  ScreeningOptions options;
  {
    // The inner block ends this capture before the next one begins on the same units.
    CapturedOutput out(ctx.units);
    check_screening_ranges(ctx, options, ranges,
                           IOUT);  // GLOBAL = NONE: bounds are not needed
    EXPECT_EQ(out.text(), "");
  }
  options.morris = true;
  CapturedOutput out(ctx.units);
  EXPECT_THROW(check_screening_ranges(ctx, options, ranges, IOUT), StopRequest);
  // The whole text is compared: a blank line first, the errors in order, and the count 2 in its
  // six columns after a blank.
  EXPECT_EQ(out.text(),
            "\n ERROR: Parameter \"a\": LOWERBOUND 1.0 is not below UPPERBOUND 1.0\n"
            " ERROR: Parameter \"b\" is log-transformed (LN = 1) but its LOWERBOUND 0.0 is not "
            "above 0\n"
            "      2 Error(s) encountered -- STOP EXECUTION (GLOBAL = MORRIS)\n");
}

}  // namespace
}  // namespace kalvorin
