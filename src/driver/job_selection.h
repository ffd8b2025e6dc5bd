// The job list of the control loop and the choice of the next job, with the
// perturbation increments of a sensitivity job.
#ifndef KALVORIN_DRIVER_JOB_SELECTION_H_
#define KALVORIN_DRIVER_JOB_SELECTION_H_

#include <array>
#include <string>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

inline constexpr int NJOBS = 10;
inline constexpr int LENJOB = 20;

// Model runs with forward values and derivatives together are preferred
// whenever a FORWARD&DER command exists.
inline constexpr bool USEFWDDER = true;

using JobList = std::array<std::string, NJOBS>;

// FORWARD, FORWARD&SENS, SENSITIVITY, STOP, then blank entries.
JobList standard_job_list();

// Where the loop stands between two selections.
struct JobState {
  int ijob = 0;         // entry of the job list (from 1); 0 before the first
  int nruns = 0;        // model runs of the current job
  int klptr = 0;        // run being prepared
  bool sensdone = true; // sensitivities of every adjustable parameter complete
  bool done = false;    // STOP selected
};

// What a sensitivity job perturbs, per adjustable parameter (IPTR order).
struct PerturbationInputs {
  const std::vector<int>* iptr;             // parameter numbers from 1
  const std::vector<std::string>* names;    // of all parameters
  const std::vector<double>* values;        // of all parameters
  const std::vector<double>* perturbrat;
  const std::vector<double>* perturbmin;
};

// Selects the next job of JOBS after the one in STATE, announces it on IOUT
// and the console, and for SENSITIVITY fills INCREMENTS (NADJ) with the
// perturbation increment of each adjustable parameter.
void MAIN_NEXT_JOB(RunContext& ctx, const JobList& jobs, int iout, bool forward_and_derivatives,
                   JobState& state, const PerturbationInputs& parameters,
                   std::vector<double>& increments);

// The job name of entry IJOB without its trailing blanks.
std::string job_name(const JobList& jobs, int ijob);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_JOB_SELECTION_H_
