// The sensitivity method of every adjustable parameter at start-up, and the
// derivatives interface file that locates the model's own derivatives.
#ifndef KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_
#define KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_

#include <string>

#include "base/run_context.h"
#include "sensitivity/sensitivity_problem.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

// Once at start-up, into STATE. DI_FILE names the derivatives interface
// file (blank: none). Every adjustable parameter of PROBLEM with ISENMETHOD
// 0 must be listed in the interface file: stops otherwise. Returns IFAIL, 1
// with ERROR_TEXT set when the tables cannot be allocated, else 0.
int SEN_INI(RunContext& ctx, SensitivityState& state, const std::string& di_file, int iout,
            const SensitivityProblem& problem);

// Reads and checks the derivatives interface file that SEN_INI recorded in
// STATE; returns only on success (every failure stops the run).
void SEN_INI_DI(RunContext& ctx, SensitivityState& state, int iout,
                const SensitivityProblem& problem);

}  // namespace kalvorin

#endif  // KALVORIN_SENSITIVITY_DERIVATIVES_INTERFACE_H_
