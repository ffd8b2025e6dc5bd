// The two top-level control blocks: OPTIONS and CONTROL_DATA.
#ifndef KALVORIN_DRIVER_OPTIONS_H_
#define KALVORIN_DRIVER_OPTIONS_H_

namespace kalvorin {

// Reads OPTIONS: sets VERBOSE, the derivatives interface file name and
// whether the sensitivity report is written.
void BAS_INI_OPTIONS(int in, int iout);

// Empties the weight matrices, sets NCOVMAT to 0 and reads OUTNAME from
// CONTROL_DATA.
void MAIN_INI_CONTROL(int in, int iout, int& ncovmat);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_OPTIONS_H_
