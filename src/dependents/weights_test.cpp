// Tests of the weights from statistics and of the table of used observations.
#include "dependents/weights.h"

#include "base/stop.h"
#include "dependents_fixture.h"

namespace kalvorin {
namespace {

using WeightsTest = DependentsTest;

// Checks the weights at two levels. The first two tests call UTL_CALCWEIGHT directly with
// hand-made statistics; the others pass input text through read_observations, which has to run
// first, and then call DEP_INI_FILTERLIST. That call fills state_.table and returns the used
// names, or ends in StopRequest. The context, state_ and equations_ come from the fixture and are
// shared by the calls within a test, so messages pile up in one output until it is read.
TEST_F(WeightsTest, WeightForEveryStatflagWithMultiplier) {
  struct Case {
    const char* flag;
    double statistic, observed, multiplier, weight;
  };
  const Case cases[] = {
      {"VAR", 4.0, 1.0, 2.0, 0.5},    // 1/4 x 2
      {"var", 0.25, 1.0, 1.0, 4.0},   // case does not matter
      {"SD", 0.5, 9.0, 3.0, 12.0},    // 1/0.25 x 3
      {"sd", 2.0, 9.0, 1.0, 0.25},    // 1/4
      {"CV", 0.1, 20.0, 2.0, 0.5},    // 1/(0.1 x 20)^2 x 2
      {"CV", 0.1, -20.0, 1.0, 0.25},  // the sign of the observation squares away
      {"WT", 4.0, 1.0, 2.0, 8.0},     // 4 x 2
      {"SQRWT", 3.0, 1.0, 0.5, 4.5},  // 9 x 0.5
  };
  for (const Case& c : cases) {
    // Both start at -1, which no case expects, so a result left unset fails the comparisons below.
    double weight = -1.0, variance = -1.0;
    EXPECT_TRUE(UTL_CALCWEIGHT(ctx(), IOUT, {"obs1", c.flag, c.statistic, c.observed, c.multiplier},
                               weight, variance))
        << c.flag;
    EXPECT_DOUBLE_EQ(weight, c.weight) << c.flag;
    // The variance belongs to the multiplied weight: SD 0.5 with multiplier 3 gives weight 12 and
    // variance 1/12, not 0.25.
    EXPECT_DOUBLE_EQ(variance, 1.0 / c.weight) << c.flag;
  }
  // Checked once after the loop, so a message from any of the eight calls shows up here.
  EXPECT_EQ(output(), "");
}

// Each case must return false and write exactly one line. The output is compared once at the end,
// so the lines have to come in the order of the cases.
TEST_F(WeightsTest, WeightErrorsAreWrittenAndCounted) {
  struct Case {
    const char* flag;
    double statistic, observed;
    const char* message;
  };
  // CV with an observed value of zero has no weight, since 1/(0.2 x 0)^2 divides by zero. "STD"
  // shows that a flag merely resembling SD is refused.
  const Case cases[] = {
      {"VAR", 0.0, 1.0, " *** ERROR: Variance = 0.0 for \"obs1\""},
      {"SD", 0.0, 1.0, " *** ERROR: Variance = 0.0 for \"obs1\""},
      {"cv", 0.2, 0.0,
       " *** Error: STATFLAG cannot be CV for dependent \"obs1\" because observed value is zero"},
      {"", 1.0, 1.0, " *** ERROR: No STATFLAG entered for \"obs1\""},
      {"STD", 1.0, 1.0, " *** ERROR: Invalid STATFLAG \"STD\" for \"obs1\""},
      {"SD", kNotGiven, 1.0, " *** ERROR: Weight not assigned for \"obs1\""},
  };
  int nerr = 0;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // The starting weight 3 is recognisable afterwards: with the multiplier 2 passed below it
    // becomes 6.
    double weight = 3.0, variance = 0.0;
    if (!UTL_CALCWEIGHT(ctx(), IOUT, {"obs1", c.flag, c.statistic, c.observed, 2.0}, weight,
                        variance)) {
      ++nerr;
    }
    expected.push_back(c.message);
    // Without a statistic the starting 3 does not survive: weight and variance both come back as
    // the marker kNotGiven, which is compared exactly.
    if (c.statistic == kNotGiven) {
      EXPECT_EQ(weight, kNotGiven);
      EXPECT_EQ(variance, kNotGiven);
    } else {
      // The weight held before the call is the one multiplied.
      EXPECT_DOUBLE_EQ(weight, 6.0) << c.flag;
    }
  }
  EXPECT_EQ(nerr, 6);
  EXPECT_EQ(output_lines(), expected);
}

// One group for each path: heads multiplies its weights, flows is switched off, and conc takes its
// variances from a covariance matrix.
TEST_F(WeightsTest, TableOfUsedObservationsOfGroups) {
  const int ndep = read_observations(
      "BEGIN OBSERVATION_GROUPS\n"
      "  GROUPNAME=heads WTMULTIPLIER=2\n"
      "  GROUPNAME=flows USEFLAG=false\n"
      "  GROUPNAME=conc COVMATRIX=CovC\n"
      "END OBSERVATION_GROUPS\n"
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=10.0 STATISTIC=4 STATFLAG=wt GROUPNAME=heads\n"
      "  OBSNAME=f1 OBSVALUE=7.0 GROUPNAME=flows\n"
      "  OBSNAME=c1 REFVALUE=3.5 GROUPNAME=conc NONDETECT=yes\n"
      "END OBSERVATION_DATA\n");
  // Three entries are read but two counted, because f1 belongs to the group with USEFLAG=false.
  ASSERT_EQ(ndep, 2);
  const std::vector<std::string> names =
      DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0);
  // The unused f1 is left out without its statistic being checked.
  EXPECT_EQ(names, (std::vector<std::string>{"h1", "c1"}));

  const std::vector<DependentRow>& table = state_.table;
  ASSERT_EQ(table.size(), 2u);
  // Group names from the input come back in upper case, although they were entered in lower case.
  EXPECT_EQ(table[0].group, "HEADS");
  EXPECT_DOUBLE_EQ(table[0].observed, 10.0);
  EXPECT_DOUBLE_EQ(table[0].variance, 0.125);  // weight 4 x 2
  EXPECT_FALSE(table[0].correlated);
  // A correlated observation needs no statistic; its variance is the matrix's.
  EXPECT_EQ(table[1].group, "CONC");
  EXPECT_TRUE(table[1].correlated);
  EXPECT_EQ(table[1].variance, kNotGiven);
  EXPECT_DOUBLE_EQ(table[1].observed, 3.5);
  // For the NONDETECT entry this is its observed value, here given as REFVALUE; an ordinary
  // observation holds 0.
  EXPECT_DOUBLE_EQ(table[1].nondetect_value, 3.5);
  EXPECT_DOUBLE_EQ(table[0].nondetect_value, 0.0);

  // The number counts used observations, not entries: c1 is the third entry but number 2 here,
  // since f1 is skipped.
  EXPECT_EQ(DEP_GET_GROUP(ctx(), state_, 2, "used").group, "CONC");
  // One past the last used observation is answered with a blank group and plot symbol -1 instead
  // of a stop.
  const EntryGroup third = DEP_GET_GROUP(ctx(), state_, 3, "USED");
  EXPECT_EQ(third.group, "");
  EXPECT_EQ(third.plotsymbol, -1);
}

TEST_F(WeightsTest, SynonymsAndTheUseOfTheConstantOfCvWeighting) {
  const int ndep = read_observations(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=x1 VALUE=-2 MEASSTATISTIC=0.5 MEASSTATFLAG=SD\n"
      "  OBSNAME=v1 OBSVALUE=20 STATISTIC=0.1 STATFLAG=CV WTOSCONSTANT=1.5\n"
      "  OBSNAME=v2 OBSVALUE=20 STATISTIC=0.1 STATFLAG=CV WTOSUSE=none WTOSCONSTANT=3\n"
      "  OBSNAME=v3 OBSVALUE=20 STATISTIC=0.1 STATFLAG=CV WTOSUSE=sim\n"
      "  OBSNAME=v4 OBSVALUE=20 STATISTIC=0.1 STATFLAG=cv\n"
      "END OBSERVATION_DATA\n");
  ASSERT_EQ(ndep, 5);
  const std::vector<std::string> names =
      DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0);
  const std::vector<DependentRow>& table = state_.table;
  ASSERT_EQ(table.size(), 5u);
  // Without GROUPNAME: the default group, uncorrelated.
  EXPECT_EQ(table[0].group, "DefaultObs");
  EXPECT_FALSE(table[0].correlated);
  EXPECT_DOUBLE_EQ(table[0].observed, -2.0);
  // The SD of 0.5 arrives through the synonym MEASSTATISTIC and is squared.
  EXPECT_DOUBLE_EQ(table[0].variance, 0.25);
  EXPECT_DOUBLE_EQ(table[1].variance, 4.0);  // (0.1 x 20)^2
  struct Expected {
    const char* wtosuse;
    double wtosconstant;
  };
  // For v1 to v4: a constant without WTOSUSE selects CONVERTOS; "none" turns into OBS and drops
  // the constant 3 to 0; "sim" is kept in upper case; giving neither yields OBS.
  const Expected expected[] = {{"CONVERTOS", 1.5}, {"OBS", 0.0}, {"SIM", 0.0}, {"OBS", 0.0}};
  // The offset i + 1 passes over x1, which is table[0].
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i + 1].WTOSUSE, expected[i].wtosuse) << i;
    EXPECT_DOUBLE_EQ(table[i + 1].WTOSCONSTANT, expected[i].wtosconstant) << i;
  }
}

TEST_F(WeightsTest, BadObservationStopsWithItsMessage) {
  struct Case {
    const char* entry;
    const char* message;
    const char* console = "";  // what the stop writes to the console
  };
  const Case cases[] = {
      {"OBSNAME=a1 OBSVALUE=1 STATFLAG=SD", " Error: STATISTIC is undefined for dependent \"a1\""},
      {"OBSNAME=a1 OBSVALUE=1 STATISTIC=0 STATFLAG=SD",
       " Error: STATISTIC is non-positive for dependent \"a1\""},
      {"OBSNAME=a1 OBSVALUE=1 STATISTIC=-2 STATFLAG=SD",
       " Error: STATISTIC is non-positive for dependent \"a1\""},
      {"OBSNAME=a1 OBSVALUE=1 STATISTIC=2", " Error: STATFLAG is undefined for dependent \"a1\""},
      {"OBSNAME=a1 STATISTIC=2 STATFLAG=SD",
       " Error: No observed value (VALUE, OBSVALUE or REFVALUE) given for dependent \"a1\""},
      {"OBSNAME=a1 OBSVALUE=1 STATISTIC=2 STATFLAG=SD WTOSCONSTANT=1",
       " WEIGHTING WITH NONZERO WTCOSONSTANT REQUIRES StatFlag = CV",
       "\n WEIGHTING WITH NONZERO WTCOSONSTANT REQUIRES StatFlag = CV \n"},
      {"OBSNAME=a1 OBSVALUE=1 STATISTIC=2 STATFLAG=CV WTOSUSE=often",
       " IF ASSIGNED, WTOSUSE must be: CONVERTOS, OBS, SIM, or NONE",
       "\n IF ASSIGNED, WTOSUSE must be: CONVERTOS, OBS, SIM, or NONE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The fixture is rebuilt by hand because the framework does so only once per test; otherwise
    // entries and messages of the previous case would carry over.
    TearDown();
    SetUp();
    // A valid entry comes first, so the stop has to be caused by the second one.
    read_observations(std::string("BEGIN OBSERVATION_DATA\n") +
                      "  OBSNAME=ok OBSVALUE=1 STATISTIC=1 STATFLAG=VAR\n  " + c.entry +
                      "\nEND OBSERVATION_DATA\n");
    ::testing::internal::CaptureStdout();
    // EXPECT rather than ASSERT lets the test go on after a failure, so the capture of the console
    // is still ended on the next line.
    EXPECT_THROW(DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0), StopRequest);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    const std::vector<std::string> lines = output_lines();
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was
    // written.
    ASSERT_FALSE(lines.empty());
    // Trailing blanks are ignored in the output file, while the console text above must match
    // exactly.
    EXPECT_EQ(trim_right(lines.back()), c.message);
  }
}

TEST_F(WeightsTest, StatisticChecksReportEveryFailureOfTheObservation) {
  read_observations(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=a1 OBSVALUE=1 STATISTIC=0\n"
      "  OBSNAME=a2 OBSVALUE=1\n"
      "END OBSERVATION_DATA\n");
  EXPECT_THROW(DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0), StopRequest);
  const std::vector<std::string> lines = output_lines();
  ASSERT_GE(lines.size(), 2u);
  // The run stops at the first bad observation, after both of its messages.
  EXPECT_EQ(lines[lines.size() - 2], " Error: STATISTIC is non-positive for dependent \"a1\"");
  EXPECT_EQ(lines.back(), " Error: STATFLAG is undefined for dependent \"a1\"");
}

// Unlike a missing or non-positive statistic, a failed weight does not stop at once: z1 fails, ok
// passes, z2 fails, and only then does the run stop with a count of 2.
TEST_F(WeightsTest, WeightErrorsStopAfterTheLastObservationWithTheirCount) {
  read_observations(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=z1 OBSVALUE=0 STATISTIC=0.1 STATFLAG=CV\n"
      "  OBSNAME=ok OBSVALUE=1 STATISTIC=1 STATFLAG=VAR\n"
      "  OBSNAME=z2 OBSVALUE=1 STATISTIC=1 STATFLAG=STDDEV\n"
      "END OBSERVATION_DATA\n");
  EXPECT_THROW(DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0), StopRequest);
  const std::vector<std::string> lines = output_lines();
  ASSERT_GE(lines.size(), 3u);
  // Only the last three lines are compared, whatever was written before them; the size check above
  // keeps end() - 3 within the vector.
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  const std::vector<std::string> expected = {
      " *** Error: STATFLAG cannot be CV for dependent \"z1\" because observed value is zero",
      " *** ERROR: Invalid STATFLAG \"STDDEV\" for \"z2\"",
      "      2 ERRORS -- STOP EXECUTION (DEP_INI_FILTERLIST)",
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(WeightsTest, DerivedObservationEndsTheRunAtItsEquation) {
  const int ndep = read_observations(
      "BEGIN OBSERVATION_DATA\n"
      "  OBSNAME=h1 OBSVALUE=1 STATISTIC=1 STATFLAG=VAR\n"
      "END OBSERVATION_DATA\n"
      "BEGIN DERIVED_OBSERVATIONS\n"
      "  OBSNAME=d1 OBSVALUE=2 STATISTIC=1 STATFLAG=VAR EQUATION=\"h1 * 2\"\n"
      "END DERIVED_OBSERVATIONS\n");
  // The derived d1 is counted together with the plain h1.
  ASSERT_EQ(ndep, 2);
  ::testing::internal::CaptureStdout();
  // With offset 0, d1 asks for equation number 1, which is already beyond the equations allocated
  // in equations_.
  EXPECT_THROW(DEP_INI_FILTERLIST(ctx(), state_, equations_, "DefaultObs", IOUT, 0), StopRequest);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " Error in subroutine EQN_INI_INSTALL: equation number is greater than the\n"
            "   number of allocated equations.\n"
            "\n"
            " EQN_INI_INSTALL reported failure\n");
  const std::string text = output();
  EXPECT_NE(text.find(" Error in subroutine EQN_INI_INSTALL: equation number is greater than the"),
            std::string::npos);
  // The newlines on both sides make this match a whole line.
  EXPECT_NE(text.find("\n EQN_INI_INSTALL reported failure\n"), std::string::npos);
}

}  // namespace
}  // namespace kalvorin
