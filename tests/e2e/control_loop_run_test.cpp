// Whole runs of kalvorin that run a real model: the forward job with its fit
// statistics, sensitivity jobs by forward and central differences and from
// derivatives the model writes, the "_su" file, and the stops a model or a
// perturbation can cause. The models are linear or quadratic in their
// parameters, with values chosen so that every difference quotient is exact
// in binary arithmetic; the expected table rows were written by gfortran
// from the layouts' own formats.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// A model of two parameters p and q read from m.in (one "name value" line
// each) that writes one value per line to m.out, the values given as awk
// expressions of p and q.
std::string awk_model(const std::vector<std::string>& expressions) {
  std::string body;
  for (const std::string& e : expressions) body += " printf \"%.17g\\n\", " + e + ";";
  return "#!/bin/sh\nawk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END {" + body +
         " }' m.in > m.out\n";
}

const std::string kTwoParameterTemplate = "vtf @\np @p          @\nq @q          @\n";
const std::string kThreeValueInstructions = "vif @\nl1 !o1!\nl1 !o2!\nl1 !o3!\n";

// Observations o1..o3 with standard deviation 0.5 (weight 4).
std::string three_observations(double o1, double o2, double o3) {
  auto v = [](double x) { return std::to_string(x); };
  return "BEGIN OBSERVATION_DATA\n"
         "  OBSNAME=o1 OBSVALUE=" + v(o1) + " STATISTIC=0.5 STATFLAG=SD\n"
         "  OBSNAME=o2 OBSVALUE=" + v(o2) + " STATISTIC=0.5 STATFLAG=SD\n"
         "  OBSNAME=o3 OBSVALUE=" + v(o3) + " STATISTIC=0.5 STATFLAG=SD\n"
         "END OBSERVATION_DATA\n";
}

Problem model_problem(const std::vector<std::string>& expressions, const std::string& parameters) {
  Problem p;
  p.commands = "BEGIN MODEL_COMMAND_LINES\n  COMMAND='sh model.sh'\nEND MODEL_COMMAND_LINES\n";
  p.parameters = parameters;
  p.observations = three_observations(6.5, 10.0, 14.5);
  p.template_text = kTwoParameterTemplate;
  p.instruction_text = kThreeValueInstructions;
  p.model_output_text = "";
  p.other_files = {{"model.sh", awk_model(expressions)}};
  return p;
}

// The part of KALVORIN.out from the first job line to the end-of-run report.
std::string from_first_job(const std::string& output) {
  std::size_t at = output.find("\n Job of current iteration of Control Loop is:");
  if (at == std::string::npos) return {};
  return output.substr(at, output.find("\n Run end date", at) - at);
}

const std::string kFitHead =
    "\n -------------------------------------------------------------------\n"
    " FIT OF SIMULATED EQUIVALENTS TO OBSERVATIONS\n"
    "  A * INDICATES THE OBSERVATION IS ASSOCIATED WITH A NONDETECT VALUE\n"
    "\n OBSERVATION            MEASURED      SIMULATED                            WEIGHTED\n"
    "    NAME                 VALUE          VALUE      RESIDUAL   WEIGHT**.5   RESIDUAL\n\n";

const std::string kRunsStatisticNote =
    "\n POSITIVE AND NEGATIVE  RESIDUALS AND THE RUNS STATISTIC \n"
    " ARE NOT COMPUTED DUE TO ONE OR MORE USER SELECTED OPTION\n\n";

std::string job_line(const std::string& job) {
  return "\n Job of current iteration of Control Loop is: " + job + "\n";
}

const std::string kPerturbationHeader =
    "\n PARAMETER         VALUE      PERTURBED VALUE   DIFFERENCE   PERTURB DIRECTION\n";

const std::string kSuHeader =
    " \"OBSERVATION NAME\" \"PLOT SYMBOL\" \"p           \" \"q           \"\n";

// y = p + q x for x = 1, 2, 3 at p = 2, q = 4; the increments 0.25 x 2 and
// 0.125 x 4 give the perturbed values 2.5 and 4.5 exactly.
const std::string kLinearParameters =
    "BEGIN PARAMETER_DATA\n"
    "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes PERTURBRAT=0.25\n"
    "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes PERTURBRAT=0.125\n"
    "END PARAMETER_DATA\n";

TEST(ControlLoopRun, ForwardDifferencesOfALinearModel) {
  TempDir dir;
  Problem p = model_problem({"p + q", "p + 2*q", "p + 3*q"}, kLinearParameters);
  ProgramRun run = run_problem(p);
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  EXPECT_EQ(from_first_job(run.output),
            job_line("FORWARD") + kFitHead +
                " o1                      6.50000       6.00000      0.5000        2.00       1.000    \n"
                " o2                      10.0000       10.0000       0.000        2.00       0.000    \n"
                " o3                      14.5000       14.0000      0.5000        2.00       1.000    \n"
                "\n STATISTICS FOR THESE RESIDUALS:\n"
                " MAXIMUM WEIGHTED RESIDUAL:  0.100E+01  Observation: o1                  \n"
                " MINIMUM WEIGHTED RESIDUAL:  0.000E+00  Observation: o2                  \n"
                " AVERAGE WEIGHTED RESIDUAL:  0.667E+00\n" +
                kRunsStatisticNote +
                "\n SUM OF SQUARED WEIGHTED RESIDUALS           :    2.0000    \n"
                "\n SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:    2.0000    \n" +
                job_line("SENSITIVITY") +
                "\n Method of obtaining sensitivities is: PERTURBATION SENSITIVITY\n" +
                kPerturbationHeader +
                " p               2.0000          2.5000         0.50000           FORWARD\n" +
                kPerturbationHeader +
                " q               4.0000          4.5000         0.50000           FORWARD\n"
                "\n UNSCALED SENSITIVITIES:\n\n"
                "                   PARAMETER:  p             q           \n"
                " OBS #  OBSERVATION ---------  ------------  ------------\n"
                "     1  o1                      1.0000        1.0000    \n"
                "     2  o2                      1.0000        2.0000    \n"
                "     3  o3                      1.0000        3.0000    \n" +
                job_line("STOP") + "\n Normal termination of KALVORIN\n");
  EXPECT_EQ(read_file("run1._su"),
            kSuHeader +
                " o1                        1          1.000000000000000         1.000000000000000    \n"
                " o2                        1          1.000000000000000         2.000000000000000    \n"
                " o3                        1          1.000000000000000         3.000000000000000    \n");
  // The model input file holds the values of the last run made.
  EXPECT_NE(read_file("m.in").find("q 4.5"), std::string::npos) << read_file("m.in");
}

// y1 = p^2, y2 = p q, y3 = q^2 at p = 2 (central: 2.5 and 1.5) and q = 4
// (forward: 4.5): central quotients are exact for the quadratic, the
// forward one is biased by the increment (2q + 0.5 = 8.5).
TEST(ControlLoopRun, CentralAndForwardDifferencesMixed) {
  TempDir dir;
  Problem p = model_problem({"p*p", "p*q", "q*q"},
                            "BEGIN PARAMETER_DATA\n"
                            "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes PERTURBRAT=0.25 "
                            "ISENMETHOD=2\n"
                            "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes PERTURBRAT=0.125\n"
                            "END PARAMETER_DATA\n");
  ProgramRun run = run_problem(p);
  ASSERT_EQ(run.exit_status, 0) << run.console << run.output;
  EXPECT_EQ(read_file("run1._su"),
            kSuHeader +
                " o1                        1          4.000000000000000         0.000000000000000    \n"
                " o2                        1          4.000000000000000         2.000000000000000    \n"
                " o3                        1          0.000000000000000         8.500000000000000    \n");
  const std::string loop = from_first_job(run.output);
  EXPECT_NE(loop.find(" p               2.0000          1.5000  "), std::string::npos) << loop;
  EXPECT_NE(loop.find("          BACKWARD\n"), std::string::npos) << loop;
}

TEST(ControlLoopRun, ZeroDivisorStopsBeforeTheRun) {
  TempDir dir;
  Problem p = model_problem({"p + q", "p", "q"},
                            "BEGIN PARAMETER_DATA\n"
                            "  PARAMNAME=p STARTVALUE=0.0 ADJUSTABLE=yes\n"
                            "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes\n"
                            "END PARAMETER_DATA\n");
  ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 1);
  const std::string all = run.output + run.console;
  EXPECT_NE(all.find("\"p\""), std::string::npos) << all;
  EXPECT_NE(all.find("PERTURBMIN"), std::string::npos) << all;
  EXPECT_EQ(all.find("UNSCALED SENSITIVITIES"), std::string::npos) << all;
  EXPECT_FALSE(std::filesystem::exists("run1._su"));
}

}  // namespace
}  // namespace kalvorin::testing
