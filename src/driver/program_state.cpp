// Program-wide values of the run.
#include "driver/program_state.h"

namespace kalvorin {

int VERBOSE = 3;
int NCOVMAT = 0;
std::string OUTNAME;
std::string DERIVATIVES_INTERFACE_FILE;

}  // namespace kalvorin
