// The control loop: job after job until STOP, the model runs of each job,
// and the residuals, fit statistics and sensitivities that finish a job.
#ifndef KALVORIN_DRIVER_CONTROL_LOOP_H_
#define KALVORIN_DRIVER_CONTROL_LOOP_H_

#include <vector>

#include "base/run_context.h"
#include "driver/problem.h"
#include "driver/run_maker.h"
#include "dx/dx_files.h"
#include "progress/progress.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

// Where the runs of a job are made: SERIAL one at a time; PARALLEL (when not
// null) takes all runs of a job that needs more than one.
struct RunMakers {
  RunMaker* serial = nullptr;
  RunMaker* parallel = nullptr;
  ProgressLine& progress;  // shows the runs of every job
};

// Runs the loop until the job STOP is selected. The parameter values of
// PROBLEM become the values their template fields carry; SENSITIVITY is the
// sensitivity subsystem's state of the run; the data-exchange files are
// written through DX.
void run_control_loop(RunContext& ctx, Problem& problem, SensitivityState& sensitivity,
                      const RunMakers& makers, DxRegistry& dx);

// OUT(1..NPAR) = ALLVALS, then OUT(IPTR(k)) = ADJVALS(k) for k = 1..NADJ.
void UTL_INSERT_ADJVALUES(std::vector<double>& out, int nadj, int npar,
                          const std::vector<int>& iptr, const std::vector<double>& adjvals,
                          const std::vector<double>& allvals);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_CONTROL_LOOP_H_
