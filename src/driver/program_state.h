// Program-wide values of the run, owned by the driver.
#ifndef KALVORIN_DRIVER_PROGRAM_STATE_H_
#define KALVORIN_DRIVER_PROGRAM_STATE_H_

#include <string>

namespace kalvorin {

inline constexpr const char* kProgramName = "KALVORIN";

// Unit of the main input file and of the main output file.
inline constexpr int IN = 9;
inline constexpr int IOUT = 10;

// Output level 0-5.
extern int VERBOSE;

// Number of variance-covariance matrices to read.
extern int NCOVMAT;

// Root name of the data-exchange files.
extern std::string OUTNAME;

// Name of the derivatives interface file; blank when there is none.
extern std::string DERIVATIVES_INTERFACE_FILE;

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_STATE_H_
