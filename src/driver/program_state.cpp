// Values of the run read from the control blocks.
#include "driver/program_state.h"

#include "base/stop.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "model/model_interface.h"
#include "platform/console.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

// A value added here must also be put back in reset_program_state, or one run would pass it on to
// the next.
int NCOVMAT = 0;
std::string OUTNAME;
std::string DERIVATIVES_INTERFACE_FILE;

// Restores the initial values above, with VERBOSE at 3 and no error text left.
void reset_program_state() {
  console_flush();
  unit_close_all();
  forget_opened_files();
  ERROR_TEXT.clear();
  VERBOSE = 3;
  NCOVMAT = 0;
  OUTNAME.clear();
  DERIVATIVES_INTERFACE_FILE.clear();
  reset_model_interface();
  BAS_CLN();
  SEN_CLN();
  reset_dx_registry();
}

}  // namespace kalvorin
