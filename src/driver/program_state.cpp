// Values of the run read from the control blocks.
#include "driver/program_state.h"

namespace kalvorin {

int NCOVMAT = 0;
std::string OUTNAME;
std::string DERIVATIVES_INTERFACE_FILE;
bool SENSITIVITY_REPORT = true;

}  // namespace kalvorin
