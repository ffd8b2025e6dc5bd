// Choosing the next job of the control loop.
#include "driver/job_selection.h"

#include <cmath>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

// The order matters, since following_entry mostly steps to the next entry. Entries 5 to 10 stay
// empty strings, for which job_name gives an empty name.
JobList standard_job_list() {
  JobList jobs;
  jobs[0] = "FORWARD";
  jobs[1] = "FORWARD&SENS";
  jobs[2] = "SENSITIVITY";
  jobs[3] = "STOP";
  return jobs;
}

std::string job_name(const JobList& jobs, int ijob) {
  if (ijob < 1 || ijob > NJOBS) return {};
  return trim_right(jobs[static_cast<std::size_t>(ijob - 1)]);
}

namespace {

// SENSITIVITY stays on its own entry until SENSDONE is set. FORWARD&SENS moves on to SENSITIVITY
// whatever SENSDONE says.
int following_entry(const JobList& jobs, const JobState& state) {
  if (state.ijob == 0) return 1;
  const std::string finished = job_name(jobs, state.ijob);
  if (finished == "SENSITIVITY") return state.sensdone ? state.ijob + 1 : state.ijob;
  if (finished == "REPEAT") return 1;
  return state.ijob + 1;
}

void set_increments(RunContext& ctx, const PerturbationInputs& p, int iout,
                    std::vector<double>& increments) {
  const std::vector<int>& iptr = *p.iptr;
  increments.assign(iptr.size(), 0.0);
  for (std::size_t k = 0; k < iptr.size(); ++k) {
    const auto i = static_cast<std::size_t>(iptr[k] - 1);
    double increment = (*p.perturbrat)[i] * (*p.values)[i];
    if ((*p.perturbmin)[i] > std::fabs(increment)) {
      increment = (*p.perturbmin)[i];
      if (ctx.VERBOSE > 1) {
        write_line(ctx, iout,
                   " NOTE: For parameter \"" + trim_right((*p.names)[i]) +
                       "\", Perturbation increment set to PERTURBMIN value: " +
                       edit_G((*p.perturbmin)[i], 9, 3));
      }
    }
    increments[k] = increment;
  }
}

}  // namespace

void MAIN_NEXT_JOB(RunContext& ctx, const JobList& jobs, int iout, bool forward_and_derivatives,
                   JobState& state, const PerturbationInputs& parameters,
                   std::vector<double>& increments) {
  state.klptr = 0;
  state.ijob = following_entry(jobs, state);
  const bool together = forward_and_derivatives && USEFWDDER;
  // Passes over whichever forward entry does not apply. Without a combined command, entry 1 is
  // taken and entry 2 is later skipped for 3; with one, entry 1 is skipped for 2. An empty name
  // ends the loop, so it cannot run past the list.
  for (;;) {
    const std::string job = job_name(jobs, state.ijob);
    if ((job == "FORWARD" && together) || (job == "FORWARD&SENS" && !together)) {
      ++state.ijob;
    } else {
      break;
    }
  }
  const std::string job = job_name(jobs, state.ijob);
  const std::string line = " Job of current iteration of Control Loop is: " + job;
  write_line(ctx, iout, "");
  write_line(ctx, iout, line);
  write_line(ctx, 0, "");
  write_line(ctx, 0, line);
  if (job == "FORWARD" || job == "FORWARD&SENS") {
    state.nruns = 1;
  } else if (job == "SENSITIVITY") {
    set_increments(ctx, parameters, iout, increments);
  } else if (job == "STOP") {
    state.done = true;
  }
}

}  // namespace kalvorin
