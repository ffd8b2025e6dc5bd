// Turning the runs of a sensitivity job into sensitivities: difference
// quotients of perturbed runs, or the derivatives file the model wrote.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_COMPUTATION_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_COMPUTATION_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_problem.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

// ROW(j) = (SIMA(j) - SIMB(j)) / divisor of adjustable parameter K, for the
// NDEP dependents; counts the derivative as taken and K as done in STATE.
// ROW may be SIMA itself.
void SEN_UEV_DIFFQUOT(SensitivityState& state, int k, int ndep, std::span<const double> sima,
                      std::span<const double> simb, std::span<double> row);

// The run (from 1) of perturbation job JOB that perturbs adjustable
// parameter k, at k - 1 (the upward run under central differences); 0 for a
// parameter the job does not perturb.
std::vector<int> SEN_PERTURBED_RUNS(std::string_view job, const SensitivityProblem& problem);

// The NDEP simulated values of run l (from 1) of a job.
using RunSimulatedValues = std::function<std::span<const double>(int l)>;

// The runs of perturbation job JOB, and SIMVALS, the simulated values of the
// last forward run.
struct PerturbationRuns {
  std::string_view job;
  RunSimulatedValues runs;
  std::span<const double> simvals;
};

// The runs of a table that holds every run: run n at [(n - 1) * NDEP,
// n * NDEP) of RUNSIMVALS, which must outlive the result.
RunSimulatedValues runs_in_table(RunContext& ctx, std::span<const double> runsimvals, int ndep);

// Assembly at the end of a perturbation job: the rows of the parameters
// with ISENMETHOD 1 (against SIMVALS, the last forward run) and 2 (forward
// against backward run) from the runs of JOB in run order. A run of a parameter
// with ISENMETHOD 1 may lie in that parameter's row of SENSITIVITIES: its
// quotients are then made in place. Returns SENSDONE (true). A quotient that
// is not a finite number stops the run, naming the parameter and the
// observation.
bool SEN_UEV_PERTURBATION(RunContext& ctx, SensitivityState& state, int iout,
                          const PerturbationRuns& job, const SensitivityProblem& problem,
                          SensitivityMatrix& sensitivities);

// End of a model-calculated job: reads the derivatives file and returns
// SENSDONE, true when every adjustable parameter has ISENMETHOD 0 and is
// done.
bool SEN_UEV_MODELSENS(RunContext& ctx, SensitivityState& state, int iout,
                       const SensitivityProblem& problem, SensitivityMatrix& sensitivities);

// Reads the derivatives file named in the derivatives interface file into
// the rows and columns its names map to. Stops, naming the file and the
// line, when it is missing or holds too few values or a value that is not a
// number.
void SEN_UEV_POPX_METHOD0(RunContext& ctx, SensitivityState& state, int iout, int nadj,
                          SensitivityMatrix& sensitivities);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_COMPUTATION_H_
