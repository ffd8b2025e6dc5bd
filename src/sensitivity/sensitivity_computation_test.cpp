// Difference quotients from the runs of a job, and the model's derivatives
// file in both orientations, free-form and with a read format.
#include "sensitivity/sensitivity_computation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/stop.h"
#include "sensitivity/derivatives_interface.h"
#include "sensitivity/sensitivity_jobs.h"
#include "sensitivity/test_fixture.h"

namespace kalvorin {
namespace {

using testing::write_file;

class SensitivityComputationTest : public SensitivityTest {
 protected:
  void SetUp() override {
    SensitivityTest::SetUp();
    matrix.resize(nadj(), ndep());
  }

  // SEN_INI with an interface file for "derivs.txt" of the given layout.
  void interface(int nskip, const std::string& orientation, const std::string& format,
                 const std::string& parameters, const std::string& dependents_listed) {
    const int nlisted = static_cast<int>(std::count(parameters.begin(), parameters.end(), ' ')) + 1;
    write_file("di.txt", "derivs.txt\n" + std::to_string(nskip) + "\n3 " + std::to_string(nlisted) +
                             "\n" + orientation + "\n" + format + "\nPARAMETERS\n" + parameters +
                             "\nDEPENDENTS\n" + dependents_listed + "\n");
    ASSERT_EQ(SEN_INI(ctx, state, "di.txt", IOUT, problem()), 0);
  }

  // The runs of a SENSITIVITY job on the quadratic model
  // o1 = k1^2, o2 = k1 k2, o3 = k2^2 + 1, as the control loop makes them.
  std::vector<double> run_job(const char* job, int nruns) {
    std::vector<double> runs;
    for (int klptr = 1; klptr <= nruns; ++klptr) {
      const std::vector<double> adj =
          SEN_EXE_PERTURB(ctx, state, job, klptr, IOUT, problem()).adjvals;
      for (double y : {adj[0] * adj[0], adj[0] * adj[1], adj[1] * adj[1] + 1.0}) runs.push_back(y);
    }
    return runs;
  }

  // The runs of JOB, one after another in RUNS, against the forward run BASE.
  PerturbationRuns table_runs(const char* job, const std::vector<double>& runs,
                              const std::vector<double>& base) {
    return {job, runs_in_table(ctx, runs, ndep()), base};
  }

  SensitivityMatrix matrix;
  const std::vector<double> simvals = {4.0, -10.0, 26.0};  // at k1 = 2, k2 = -5
};

TEST_F(SensitivityComputationTest, CentralAndForwardQuotients) {
  isenmethod = {2, 0, 1};
  ASSERT_EQ(SEN_INI(ctx, state, "", IOUT, problem()), 0);
  state.IPERTURB = 1;
  ctx.VERBOSE = 0;
  const std::vector<double> runs = run_job("SENSITIVITY", 3);
  EXPECT_TRUE(SEN_UEV_PERTURBATION(ctx, state, IOUT, table_runs("SENSITIVITY", runs, simvals),
                                   problem(), matrix));
  // Central differences are exact for a quadratic: d(k1^2)/dk1 = 4 at 2.
  EXPECT_NEAR(matrix(1, 1), 4.0, 1e-12);
  EXPECT_NEAR(matrix(1, 2), -5.0, 1e-12);
  EXPECT_NEAR(matrix(1, 3), 0.0, 1e-12);
  // Forward: (k2 + h)^2 - k2^2 over h is 2 k2 + h = -10.05.
  EXPECT_NEAR(matrix(2, 1), 0.0, 1e-12);
  EXPECT_NEAR(matrix(2, 2), 2.0, 1e-12);
  EXPECT_NEAR(matrix(2, 3), -10.05, 1e-12);
  EXPECT_EQ(state.done, (std::vector<int>{kObtained, kObtained}));
  EXPECT_EQ(state.derivatives_taken, 2);
}

TEST_F(SensitivityComputationTest, ForwardAndSensSkipsItsUnperturbedRun) {
  isenmethod = {1, 0, 1};
  ASSERT_EQ(SEN_INI(ctx, state, "", IOUT, problem()), 0);
  isenmethod = {0, 0, 1};  // k1's row came from the model
  matrix(1, 2) = 7.5;
  state.IPERTURB = 1;
  ctx.VERBOSE = 0;
  std::vector<double> runs = run_job("FORWARD&SENS", 2);
  runs[0] = runs[1] = runs[2] = 1e9;  // the unperturbed run is no difference
  EXPECT_TRUE(SEN_UEV_PERTURBATION(ctx, state, IOUT, table_runs("FORWARD&SENS", runs, simvals),
                                   problem(), matrix));
  EXPECT_EQ(matrix(1, 2), 7.5);
  EXPECT_NEAR(matrix(2, 2), 2.0, 1e-12);
  EXPECT_NEAR(matrix(2, 3), -10.05, 1e-12);
}

// (1e308 - -1e308) / 0.02 for observation o2 and parameter k1.
const char* const kOverflowOfO2 =
    "ERROR: The sensitivity of observation \"o2\" to parameter \"k1\" is not a finite "
    "number: (0.10000+309 - -0.10000+309) / 0.20000E-01 gives Infinity. Check the "
    "values the model writes for this observation (SEN_UEV_DIFFQUOT)";

TEST_F(SensitivityComputationTest, QuotientThatIsNotANumberStops) {
  isenmethod = {1, 0, 0};
  iptr = {1};
  matrix.resize(1, 3);
  state.divisor = {0.02};
  state.done = {kNotObtained};
  const std::vector<double> runs = {4.0, 1e308, 26.0};
  const std::vector<double> base = {4.0, -1e308, 26.0};
  bool sensdone = false;
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(sensdone = SEN_UEV_PERTURBATION(
                   ctx, state, IOUT, table_runs("SENSITIVITY", runs, base), problem(), matrix),
               StopRequest);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ctx.ERROR_TEXT, kOverflowOfO2);
  EXPECT_FALSE(sensdone);
}

// Runs of forward-difference parameters kept in their own rows of the
// matrix give the quotients of a separate run table, bit for bit, and a
// quotient that is not finite is reported with the run's own value.
TEST_F(SensitivityComputationTest, QuotientsInPlaceAreThoseOfTheRunTable) {
  isenmethod = {1, 0, 2};  // k1 forward (run 1), k2 central (runs 2 and 3)
  ASSERT_EQ(SEN_INI(ctx, state, "", IOUT, problem()), 0);
  state.IPERTURB = 1;
  ctx.VERBOSE = 0;
  const std::vector<double> runs = run_job("SENSITIVITY", 3);
  EXPECT_EQ(SEN_PERTURBED_RUNS("SENSITIVITY", problem()), (std::vector<int>{1, 2}));
  EXPECT_EQ(SEN_PERTURBED_RUNS("forward&sens", problem()), (std::vector<int>{2, 3}));
  EXPECT_TRUE(SEN_UEV_PERTURBATION(ctx, state, IOUT, table_runs("SENSITIVITY", runs, simvals),
                                   problem(), matrix));

  SensitivityMatrix in_place(nadj(), ndep());
  std::copy(runs.begin(), runs.begin() + 3, in_place.row(1).begin());
  auto run = [&](int l) {
    return l == 1 ? std::span<const double>(in_place.row(1))
                  : std::span<const double>(runs).subspan(3 * (l - 1), 3);
  };
  SEN_UEV_PERTURBATION(ctx, state, IOUT, {"SENSITIVITY", run, simvals}, problem(), in_place);
  for (int k = 1; k <= 2; ++k) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(in_place(k, j), matrix(k, j)) << k << "," << j;
  }

  in_place.row(1)[1] = 1e308;
  const std::vector<double> base = {4.0, -1e308, 26.0};
  state.divisor[0] = 0.02;
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(
      SEN_UEV_PERTURBATION(ctx, state, IOUT, {"SENSITIVITY", run, base}, problem(), in_place),
      StopRequest);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ctx.ERROR_TEXT, kOverflowOfO2);
}

TEST_F(SensitivityComputationTest, DerivativesFileRowPerDependent) {
  isenmethod = {0, 0, 0};
  interface(1, "ROW/DEP", "(FREE)", "k2 k1", "o3 o1 o2");
  write_file("derivs.txt",
             "a header line that is skipped\n"
             " 1.5, -2.0\n"
             " 3.0\n"
             " 4.0\n"
             " 0.25 1e-3 999\n");
  EXPECT_TRUE(SEN_UEV_MODELSENS(ctx, state, IOUT, problem(), matrix));
  EXPECT_EQ(matrix(1, 1), 4.0);
  EXPECT_EQ(matrix(2, 1), 3.0);
  EXPECT_EQ(matrix(1, 2), 1e-3);
  EXPECT_EQ(matrix(2, 2), 0.25);
  EXPECT_EQ(matrix(1, 3), -2.0);
  EXPECT_EQ(matrix(2, 3), 1.5);
  EXPECT_EQ(state.derivatives_taken, 2);
  EXPECT_EQ(output(), "");
}

TEST_F(SensitivityComputationTest, DerivativesFileRowPerParameterWithAFormat) {
  // k2 has ISENMETHOD 1: its row is read but left for perturbation.
  isenmethod = {0, 0, 1};
  // A format with commas is quoted, or its first comma would end the word.
  interface(0, "row/par", "'(2x,3f8.2)'", "k2 k1", "o2 o3 o1");
  write_file("derivs.txt",
             "       1.5    -2.0     3.0\n"
             "       425     0.5    -100\n");
  EXPECT_FALSE(SEN_UEV_MODELSENS(ctx, state, IOUT, problem(), matrix));
  EXPECT_EQ(matrix(2, 2), 1.5);
  EXPECT_EQ(matrix(2, 3), -2.0);
  EXPECT_EQ(matrix(2, 1), 3.0);
  // Fields without a point take the format's two implied decimals.
  EXPECT_EQ(matrix(1, 2), 4.25);
  EXPECT_EQ(matrix(1, 3), 0.5);
  EXPECT_EQ(matrix(1, 1), -1.0);
}

TEST_F(SensitivityComputationTest, BadDerivativesFilesStopNamingTheFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    std::string reason;
  };
  const Case cases[] = {
      {"too few records", "skip\n1 2\n3 4\n",
       "Too few values: record 3 (dependent \"o2\") needs 2, End of file \"derivs.txt\" reached "
       "after line 3"},
      {"a value that is not a number", "skip\n1 2\n3 x\n5 6\n",
       "Cannot read \"x\" as a number on line 3 of file \"derivs.txt\", record 2 (dependent "
       "\"o1\")"},
      {"a slash cuts a record short", "skip\n1 /\n3 4\n5 6\n",
       "Too few values: record 1 (dependent \"o3\") needs 2, a slash ends it after 1 on line 2"},
      {"a file shorter than its header", "",
       "The file has only 0 lines, fewer than the NSKIP = 1 lines to skip"},
  };
  isenmethod = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_output(true);
    interface(1, "ROW/DEP", "(FREE)", "k2 k1", "o3 o1 o2");
    write_file("derivs.txt", c.text);
    EXPECT_THROW(SEN_UEV_MODELSENS(ctx, state, IOUT, problem(), matrix), StopRequest);
    EXPECT_EQ(output(),
              "\n ERROR reading file of model-calculated derivatives \"derivs.txt\" "
              "(SEN_UEV_POPX_METHOD0):\n " +
                  c.reason + "\n");
  }
}

TEST_F(SensitivityComputationTest, DerivativesFileMissingOrNotOpening) {
  isenmethod = {0, 0, 0};
  interface(0, "ROW/DEP", "(FREE)", "k2 k1", "o3 o1 o2");
  EXPECT_THROW(SEN_UEV_POPX_METHOD0(ctx, state, IOUT, nadj(), matrix), StopRequest);
  EXPECT_EQ(output(),
            "\n ERROR: File of model-calculated derivatives \"derivs.txt\"\n"
            " does not exist (SEN_UEV_POPX_METHOD0)\n");

  testing::make_directory("derivs.txt");
  restart_output();
  EXPECT_THROW(SEN_UEV_POPX_METHOD0(ctx, state, IOUT, nadj(), matrix), StopRequest);
  EXPECT_EQ(output(), "\n ERROR in opening file of model-calculated derivatives:\n \"derivs.txt" +
                          std::string(2000 - 10, ' ') + " \" (SEN_UEV_POPX_METHOD0)\n");
}

}  // namespace
}  // namespace kalvorin
