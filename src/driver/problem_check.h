// kalvorin --check FILE: the whole problem read and checked as a run's
// initialisation does, without a model run and without a result file.
#ifndef KALVORIN_DRIVER_PROBLEM_CHECK_H_
#define KALVORIN_DRIVER_PROBLEM_CHECK_H_

#include <string>

#include "base/run_context.h"
#include "driver/problem.h"

namespace kalvorin {

// The model runs that the jobs of the control loop make for PROBLEM: the
// forward run (with the derivatives when one command gives both), a run of
// the derivatives command when the derivatives come from the model (also
// after a forward-and-derivatives run when nothing is left to perturb), and
// the perturbation runs of every adjustable parameter (one for forward,
// two for central differences).
int planned_model_runs(const Problem& problem);

// Reads INPUT_NAME as a run does, with the echo in a temporary file that is
// removed; KALVORIN.out is neither created nor changed. Writes one summary
// line to standard output, or the stop message, and returns the exit status.
int check_problem(RunContext& ctx, const std::string& input_name);

// The mains' entry for "kalvorin --check FILE" (ARGV[1] is "--check"): the
// check's exit status, or kUsageExitStatus with one line on standard error
// when the file is not given as the one argument after it.
int check_main(int argc, const char* const* argv);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROBLEM_CHECK_H_
