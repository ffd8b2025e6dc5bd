// The reset of every subsystem's own state.
#include "driver/program_reset.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "dependents/dependent_tables.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "parallel/dispatcher_state.h"
#include "parallel/runner.h"
#include "platform/console.h"
#include "platform/units.h"

namespace kalvorin {

void reset_run_state() {
  console_flush();
  unit_close_all();
  forget_opened_files();
  ERROR_TEXT.clear();
  VERBOSE = 3;
  reset_dispatcher_state();
  reset_runner_state();
  BAS_CLN();
  DEP_CLN();
  reset_dx_registry();
}

}  // namespace kalvorin
