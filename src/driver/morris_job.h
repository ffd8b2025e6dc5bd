// The global screening as a job after the control loop's jobs: the Morris
// trajectories made through the same run makers as every other job (serial
// or runners, with the journal and the progress line), then their effects
// written to the CSV files and the report page.
#ifndef KALVORIN_DRIVER_MORRIS_JOB_H_
#define KALVORIN_DRIVER_MORRIS_JOB_H_

#include <vector>

#include "base/run_context.h"
#include "driver/control_loop.h"
#include "driver/problem.h"
#include "screening/morris_options.h"

namespace kalvorin {

// The ranges of the adjustable parameters of P, in IPTR order.
std::vector<ParameterRange> adjustable_ranges(const ParameterTable& p);

// With GLOBAL = MORRIS, after the control loop has ended normally: makes the
// screening's runs with the parameter values of PROBLEM (as the forward run
// left them) for the parameters that are not adjustable, and writes its
// files. Stops on a failure, as a job of the control loop does.
void run_morris_job(RunContext& ctx, const Problem& problem, const RunMakers& makers);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_MORRIS_JOB_H_
