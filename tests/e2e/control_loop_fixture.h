// The fixture of the whole runs that run a real model: small awk models of
// two parameters p and q, three observations, and the pieces of KALVORIN.out
// that the control loop writes.
#ifndef KALVORIN_TESTS_E2E_CONTROL_LOOP_FIXTURE_H_
#define KALVORIN_TESTS_E2E_CONTROL_LOOP_FIXTURE_H_

#include <string>
#include <vector>

#include "e2e_util.h"

namespace kalvorin::testing {

// A model of two parameters p and q read from m.in (one "name value" line
// each) that writes one value per line to m.out, the values given as awk
// expressions of p and q.
inline std::string awk_model(const std::vector<std::string>& expressions) {
  std::string body;
  for (const std::string& e : expressions) body += " printf \"%.17g\\n\", " + e + ";";
  return "#!/bin/sh\nawk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END {" + body +
         " }' m.in > m.out\n";
}

inline const std::string kTwoParameterTemplate = "vtf @\np @p          @\nq @q          @\n";
inline const std::string kThreeValueInstructions = "vif @\nl1 !o1!\nl1 !o2!\nl1 !o3!\n";

// Observations o1..o3 with standard deviation 0.5 (weight 4).
inline std::string three_observations(double o1, double o2, double o3) {
  auto v = [](double x) { return std::to_string(x); };
  return "BEGIN OBSERVATION_DATA\n"
         "  OBSNAME=o1 OBSVALUE=" +
         v(o1) +
         " STATISTIC=0.5 STATFLAG=SD\n"
         "  OBSNAME=o2 OBSVALUE=" +
         v(o2) +
         " STATISTIC=0.5 STATFLAG=SD\n"
         "  OBSNAME=o3 OBSVALUE=" +
         v(o3) +
         " STATISTIC=0.5 STATFLAG=SD\n"
         "END OBSERVATION_DATA\n";
}

inline Problem model_problem(const std::vector<std::string>& expressions,
                             const std::string& parameters) {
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
inline std::string from_first_job(const std::string& output) {
  std::size_t at = output.find("\n Job of current iteration of Control Loop is:");
  if (at == std::string::npos) return {};
  return output.substr(at, output.find("\n Run end date", at) - at);
}

inline const std::string kFitHead =
    "\n -------------------------------------------------------------------\n"
    " FIT OF SIMULATED EQUIVALENTS TO OBSERVATIONS\n"
    "  A * INDICATES THE OBSERVATION IS ASSOCIATED WITH A NONDETECT VALUE\n"
    "\n OBSERVATION            MEASURED      SIMULATED                            WEIGHTED\n"
    "    NAME                 VALUE          VALUE      RESIDUAL   WEIGHT**.5   RESIDUAL\n\n";

inline const std::string kRunsStatisticNote =
    "\n POSITIVE AND NEGATIVE  RESIDUALS AND THE RUNS STATISTIC \n"
    " ARE NOT COMPUTED DUE TO ONE OR MORE USER SELECTED OPTION\n\n";

inline std::string job_line(const std::string& job) {
  return "\n Job of current iteration of Control Loop is: " + job + "\n";
}

inline const std::string kPerturbationHeader =
    "\n PARAMETER         VALUE      PERTURBED VALUE   DIFFERENCE   PERTURB DIRECTION\n";

inline const std::string kSuHeader =
    " \"OBSERVATION NAME\" \"PLOT SYMBOL\" \"p           \" \"q           \"\n";

// y = p + q x for x = 1, 2, 3 at p = 2, q = 4; the increments 0.25 x 2 and
// 0.125 x 4 give the perturbed values 2.5 and 4.5 exactly.
inline const std::string kLinearParameters =
    "BEGIN PARAMETER_DATA\n"
    "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes PERTURBRAT=0.25\n"
    "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes PERTURBRAT=0.125\n"
    "END PARAMETER_DATA\n";

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_CONTROL_LOOP_FIXTURE_H_
