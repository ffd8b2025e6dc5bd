// The reset of every subsystem's own state.
#include "driver/program_reset.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "dependents/dependent_tables.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

void reset_run_state() {
  console_flush();
  unit_close_all();
  forget_opened_files();
  ERROR_TEXT.clear();
  VERBOSE = 3;
  WAIT = 0.001;
  BAS_CLN();
  DEP_CLN();
  SEN_CLN();
  reset_dx_registry();
}

}  // namespace kalvorin
