// The reset of every subsystem's own state.
#include "driver/program_reset.h"

#include "base/legacy_context.h"
#include "parallel/dispatcher_state.h"
#include "parallel/runner.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

void reset_run_state() {
  reset_legacy_context();
  reset_dispatcher_state();
  reset_runner_state();
  SEN_CLN();
}

}  // namespace kalvorin
