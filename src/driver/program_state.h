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

// Whether the sensitivity report files are written (OPTIONS keyword REPORT).
extern bool SENSITIVITY_REPORT;

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_STATE_H_
