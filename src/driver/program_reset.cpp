// The reset of every subsystem's own state.
#include "driver/program_reset.h"

#include "base/legacy_context.h"
#include "dependents/dependent_tables.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

void reset_run_state() {
  reset_legacy_context();
  BAS_CLN();
  DEP_CLN();
  SEN_CLN();
  reset_dx_registry();
}

}  // namespace kalvorin
