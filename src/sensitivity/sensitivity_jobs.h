// The start of every sensitivity job (its method and number of runs) and
// the parameter values of each of its runs.
#ifndef KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_
#define KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_

#include <string>
#include <string_view>
#include <vector>

#include "sensitivity/sensitivity_matrix.h"

namespace kalvorin {

// At the start of a SENSITIVITY or FORWARD&SENS job (JOB): chooses
// model-calculated or perturbation sensitivities, sets IPERTURB (1
// perturbation, 0 model-calculated; also handed to the command selection)
// and NRUNS. SENSDONE is in/out (false on return); the matrix is cleared
// when the job starts from scratch. IPTR, ISENMETHOD, ADJUSTABLE and NAMES
// as for SEN_INI.
void SEN_DEF(std::string_view job, int iout, int ndep, int nadj, int npar,
             const std::vector<int>& iptr, const std::vector<int>& isenmethod,
             const std::vector<bool>& adjustable, const std::vector<std::string>& names,
             bool& sensdone, SensitivityMatrix& sensitivities, int& iperturb, int& nruns);

// The adjustable values ADJVALS (NADJ) of run KLPTR (from 1) of job JOB, and
// IPERT, the position (1..NADJ) of the perturbed parameter or 0. INCREMENTS
// holds the perturbation increment of each adjustable parameter (at k - 1);
// NW the template field width and VALUES the value of each parameter (at
// i - 1). A perturbed value is written into its field with the number
// writer under NOPOINT and DOUBLE_PROTOCOL and read back; the difference of
// the values as written is recorded as the parameter's divisor. Stops when
// the value does not fit its field, or when its perturbation vanishes in the
// field (the divisor would be 0).
void SEN_EXE_PERTURB(std::string_view job, int klptr, int nadj, int npar, int iout,
                     const std::vector<double>& increments, const std::vector<int>& iptr,
                     const std::vector<int>& isenmethod, int nopoint, const std::vector<int>& nw,
                     const std::vector<std::string>& names, int double_protocol,
                     const std::vector<double>& values, int& ipert, std::vector<double>& adjvals);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_SENSITIVITY_JOBS_H_
