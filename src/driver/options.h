// The two top-level control blocks: OPTIONS and CONTROL_DATA.
#ifndef KALVORIN_DRIVER_OPTIONS_H_
#define KALVORIN_DRIVER_OPTIONS_H_

namespace kalvorin {

// Reads OPTIONS: sets VERBOSE and the derivatives interface file name.
void BAS_INI_OPTIONS(int in, int iout);

// Empties the weight matrices, sets NCOVMAT to 0 and reads OUTNAME from
// CONTROL_DATA.
void MAIN_INI_CONTROL(int in, int iout, int& ncovmat);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_OPTIONS_H_
