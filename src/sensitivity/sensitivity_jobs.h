// The start of every sensitivity job (its method and number of runs) and
// the parameter values of each of its runs.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_

#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "sensitivity/sensitivity_matrix.h"
#include "sensitivity/sensitivity_problem.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

// What SEN_DEF settles for a job: IPERTURB (1 perturbation, 0
// model-calculated) and NRUNS, its number of model runs.
struct SensitivityJob {
  int iperturb = 1;
  int nruns = 0;
};

// At the start of a SENSITIVITY or FORWARD&SENS job (JOB): chooses
// model-calculated or perturbation sensitivities, records IPERTURB in STATE
// (and hands it to the command selection) and counts the runs. SENSDONE is
// in/out (false on return); the matrix is cleared when the job starts from
// scratch. Reads the adjustable flags, ISENMETHOD and names of PROBLEM.
SensitivityJob SEN_DEF(RunContext& ctx, SensitivityState& state, std::string_view job, int iout,
                       const SensitivityProblem& problem, bool& sensdone,
                       SensitivityMatrix& sensitivities);

// Run KLPTR of a job: the NADJ adjustable values ADJVALS and IPERT, the
// position (1..NADJ) of the perturbed parameter or 0.
struct PerturbedRun {
  int ipert = 0;
  std::vector<double> adjvals;
};

// The run KLPTR (from 1) of job JOB, from PROBLEM's values, increments and
// template field widths (NW). A perturbed value is written into its field
// with the number writer under PROBLEM's NOPOINT and DOUBLE_PROTOCOL and
// read back;
// the difference of the values as written is recorded in STATE as the
// parameter's divisor. Stops when the value does not fit its field, or when
// its perturbation vanishes in the field (the divisor would be 0).
PerturbedRun SEN_EXE_PERTURB(RunContext& ctx, SensitivityState& state, std::string_view job,
                             int klptr, int iout, const SensitivityProblem& problem);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_
