// The method and run count of sensitivity jobs in the sequences the control
// loop makes, and the perturbed values and divisors of their runs.
#include "sensitivity/sensitivity_jobs.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "model/model_commands.h"
#include "sensitivity/test_fixture.h"

namespace kalvorin {
namespace {

using testing::console_of_stop;

// The leading newline is the blank line that SEN_DEF writes first. The tests join these texts to
// check the sequence of methods over several jobs.
const char* const kPerturbation =
    "\n Method of obtaining sensitivities is: PERTURBATION SENSITIVITY\n";
const char* const kModelCalculated =
    "\n Method of obtaining sensitivities is: MODEL-CALCULATED SENSITIVITY\n";

class SensitivityJobsTest : public SensitivityTest {
 protected:
  void SetUp() override {
    SensitivityTest::SetUp();
    allocate();
    matrix.resize(nadj(), ndep());
  }
  // The per-parameter tables as SEN_INI leaves them.
  void allocate() {
    state.divisor.assign(2, 0.0);
    state.done.assign(2, kNotObtained);
    state.forward_value.assign(2, 0.0);
  }

  // SEN_DEF for JOB; checks the method and the runs it settles on.
  void define(const char* job, int want_iperturb, int want_nruns) {
    const SensitivityJob defined = SEN_DEF(ctx, state, job, IOUT, problem(), sensdone, matrix);
    EXPECT_EQ(defined.iperturb, want_iperturb);
    EXPECT_EQ(defined.nruns, want_nruns);
    EXPECT_EQ(state.IPERTURB, want_iperturb);
    EXPECT_FALSE(sensdone);
  }

  // Run KLPTR of JOB: the perturbed position and the adjustable values.
  void perturb(const char* job, int klptr, int want_ipert, std::vector<double> want_values) {
    SCOPED_TRACE(::testing::Message() << job << " run " << klptr);
    const PerturbedRun run = SEN_EXE_PERTURB(ctx, state, job, klptr, IOUT, problem());
    EXPECT_EQ(run.ipert, want_ipert);
    EXPECT_EQ(run.adjvals, want_values);
  }

  bool sensdone = true;
  SensitivityMatrix matrix;
};

TEST_F(SensitivityJobsTest, PerturbationWithoutInterfaceFile) {
  isenmethod = {2, 0, 1};
  // A leftover value that the first job must clear, since no derivative has been taken yet.
  matrix(1, 1) = 9.0;
  // Two runs for k1 and one for k2.
  define("SENSITIVITY", 1, 3);
  EXPECT_EQ(matrix(1, 1), 0.0);  // a job from scratch starts from a zero matrix
  define("FORWARD&SENS", 1, 4);  // its own unperturbed run comes first
  EXPECT_EQ(output(), std::string(kPerturbation) + kPerturbation);
}

TEST_F(SensitivityJobsTest, ModelCalculatedThenPerturbationForTheRest) {
  state.interface.file = "di.txt";
  isenmethod = {0, 1, 1};
  define("SENSITIVITY", 0, 1);
  // The derivatives file gave k1's row.
  matrix(1, 2) = 4.5;
  state.derivatives_taken = 1;
  state.done[0] = kObtained;
  define("SENSITIVITY", 1, 1);
  EXPECT_EQ(matrix(1, 2), 4.5);  // kept for the report
  EXPECT_EQ(state.done[0], kObtained);
  // Once complete, the next job starts over with the model's derivatives.
  sensdone = true;
  define("SENSITIVITY", 0, 1);
  EXPECT_EQ(state.derivatives_taken, 0);
  EXPECT_EQ(output(), std::string(kModelCalculated) + kPerturbation + kModelCalculated);
}

TEST_F(SensitivityJobsTest, ForwardAndSensThenTheRemainingJob) {
  state.interface.file = "di.txt";
  isenmethod = {0, 1, 2};
  define("FORWARD&SENS", 0, 1);
  // The derivatives file gave both rows; k2 is still to be perturbed.
  state.derivatives_taken = 2;
  state.done = {kObtained, kObtained};
  define("SENSITIVITY", 1, 2);

  // With every parameter model-calculated the forward run completes the
  // set, and the next job is the model-calculated pass once more.
  restart_output(true);
  state.interface.file = "di.txt";
  isenmethod = {0, 1, 0};
  sensdone = true;
  define("FORWARD&SENS", 0, 1);
  state.derivatives_taken = 2;
  sensdone = true;
  define("SENSITIVITY", 0, 1);
  EXPECT_EQ(output(), std::string(kModelCalculated) + kModelCalculated);
}

TEST_F(SensitivityJobsTest, TheMethodChoosesTheSensitivityCommand) {
  testing::open_main_input(ctx,
                           "BEGIN MODEL_COMMAND_LINES KEYWORDS\n"
                           "  COMMAND=fwd.sh PURPOSE=FORWARD\n"
                           "  COMMAND=der.sh PURPOSE=DERIVATIVES\n"
                           "END MODEL_COMMAND_LINES\n");
  const ModelCommands commands = BAS_INI_MODELEXEC(ctx, IN, IOUT, "di.txt");
  state.interface.file = "di.txt";
  isenmethod = {0, 1, 0};
  // The control loop selects by the method SEN_DEF settles on.
  define("SENSITIVITY", 0, 1);
  EXPECT_EQ(SEN_EXE_SELECT(ctx, commands, IOUT, state.IPERTURB == 0).number, 2);
  state.derivatives_taken = 2;
  define("SENSITIVITY", 1, 0);
  EXPECT_EQ(SEN_EXE_SELECT(ctx, commands, IOUT, state.IPERTURB == 0).number, 1);
}

// Two values of the subsystem's state, as two runs in one process hold
// them: what one job records is not seen by the other.
TEST_F(SensitivityJobsTest, TwoStatesShareNothing) {
  isenmethod = {0, 1, 1};
  SensitivityState other = state;
  other.interface.file = "di.txt";
  define("SENSITIVITY", 1, 1);  // no interface file in this state: k2 by perturbation
  bool other_done = true;
  const SensitivityJob job =
      SEN_DEF(ctx, other, "SENSITIVITY", IOUT, problem(), other_done, matrix);
  EXPECT_EQ(job.iperturb, 0);
  EXPECT_EQ(other.IPERTURB, 0);
  EXPECT_EQ(state.IPERTURB, 1);
  perturb("SENSITIVITY", 1, 2, {2.0, -5.05});
  EXPECT_EQ(state.divisor[1], -5.05 - -5.0);
  EXPECT_EQ(other.divisor, (std::vector<double>{0.0, 0.0}));
}

TEST_F(SensitivityJobsTest, InvalidMethodIsAProgrammerError) {
  isenmethod = {1, 1, 3};
  // The wanted values are not compared here, because SEN_DEF stops before define gets to its
  // checks.
  const std::string console = console_of_stop([&] { define("SENSITIVITY", 1, 1); });
  EXPECT_EQ(console,
            "\n Programmer error: Value of ISENMETHOD (   3) for parameter \"k2\" is invalid "
            "(SEN_DEF)\n");
}

TEST_F(SensitivityJobsTest, CentralThenForwardRunsWithTheirDivisors) {
  isenmethod = {2, 0, 1};
  state.IPERTURB = 1;
  perturb("SENSITIVITY", 1, 1, {2.02, -5.0});
  EXPECT_EQ(state.divisor[0], 2.02 - 2.0);
  perturb("SENSITIVITY", 2, 1, {1.98, -5.0});
  // A central difference divides by the distance of the two perturbed values.
  EXPECT_EQ(state.divisor[0], 2.02 - 1.98);
  perturb("SENSITIVITY", 3, 2, {2.0, -5.05});
  EXPECT_EQ(state.divisor[1], -5.05 - -5.0);
  const std::string header =
      "\n PARAMETER         VALUE      PERTURBED VALUE   DIFFERENCE   PERTURB DIRECTION\n";
  EXPECT_EQ(
      output(),
      header + " k1              2.0000          2.0200         0.20000E-01       FORWARD\n" +
          header + " k1              2.0000          1.9800         0.20000E-01      BACKWARD\n" +
          header + " k2             -5.0000         -5.0500        -0.50000E-01       FORWARD\n");
}

TEST_F(SensitivityJobsTest, UnperturbedRuns) {
  isenmethod = {1, 0, 1};
  state.IPERTURB = 1;
  ctx.VERBOSE = 2;  // no table
  perturb("FORWARD&SENS", 1, 0, {2.0, -5.0});
  perturb("FORWARD&SENS", 2, 1, {2.02, -5.0});
  perturb("FORWARD&SENS", 3, 2, {2.0, -5.05});
  state.IPERTURB = 0;
  perturb("SENSITIVITY", 1, 0, {2.0, -5.0});
  EXPECT_EQ(output(), "");
}

TEST_F(SensitivityJobsTest, PerturbationLostInTheFieldStopsBeforeTheRun) {
  struct Case {
    const char* what;
    double value;
    double increment;
    int width;
    const char* text;
  };
  const Case cases[] = {
      {"value 0 with PERTURBMIN 0", 0.0, 0.0, 10, "0.00000000"},
      {"a field too narrow for the change", 2.0, 0.02, 3, "2.0"},
  };
  isenmethod = {1, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    values[0] = c.value;
    increments[0] = c.increment;
    nw[0] = c.width;
    restart_output(true);
    allocate();
    state.IPERTURB = 1;
    ctx.VERBOSE = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(SEN_EXE_PERTURB(ctx, state, "SENSITIVITY", 1, IOUT, problem()), StopRequest);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ctx.ERROR_TEXT,
              std::string("ERROR: The perturbed value of parameter \"k1\" is the same as its "
                          "unperturbed value once written into its template field (") +
                  c.text +
                  "), so its sensitivities would be divided by zero. Give the parameter a "
                  "nonzero PERTURBMIN or a larger PERTURBRAT, or widen its field in the template "
                  "files (SEN_EXE_PERTURB)");
    // Both the output file and the console have it.
    EXPECT_NE(console.find(" ERROR: The perturbed value of parameter \"k1\""), std::string::npos);
    EXPECT_NE(output().find(" ERROR: The perturbed value of parameter \"k1\""), std::string::npos);
  }
}

TEST_F(SensitivityJobsTest, PerturbedValueThatDoesNotFitStops) {
  isenmethod = {1, 0, 1};
  nw[2] = 1;
  state.IPERTURB = 1;
  const std::string console =
      console_of_stop([&] { SEN_EXE_PERTURB(ctx, state, "SENSITIVITY", 2, IOUT, problem()); });
  EXPECT_NE(console.find("\"k2\" on at least one template file is too small"), std::string::npos)
      << console;
}

}  // namespace
}  // namespace kalvorin
