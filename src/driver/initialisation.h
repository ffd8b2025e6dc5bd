// The initialisation sequence of the run and the clean-up of every
// subsystem at the normal end.
#ifndef KALVORIN_DRIVER_INITIALISATION_H_
#define KALVORIN_DRIVER_INITIALISATION_H_

#include <functional>

#include "base/run_context.h"
#include "driver/problem.h"
#include "driver/run_state.h"

namespace kalvorin {

// Calls the initialisation routines of every subsystem in their fixed order
// and returns the problem they read; the subsystems' own tables go into RUN.
// Stops on any error. STEP_BEGINS is called before each routine.
Problem run_initialisation(
    RunContext& ctx, RunState& run, const std::function<void()>& step_begins = [] {});

// Releases the tables that the subsystems keep for themselves and those of RUN.
void run_clean_up(RunContext& ctx, RunState& run);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_INITIALISATION_H_
