// Values of the run that the driver reads from its control blocks.
#ifndef KALVORIN_DRIVER_PROGRAM_STATE_H_
#define KALVORIN_DRIVER_PROGRAM_STATE_H_

#include <string>

#include "base/run_settings.h"

namespace kalvorin {

// Number of variance-covariance matrices to read.
extern int NCOVMAT;

// Root name of the data-exchange files.
extern std::string OUTNAME;

// Name of the derivatives interface file; blank when there is none.
extern std::string DERIVATIVES_INTERFACE_FILE;

// Closes every unit and resets the program-wide state, so that another run
// of the readers in the same process starts as a fresh one (the unit and
// fuzz tests call it between cases).
void reset_program_state();

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_STATE_H_
