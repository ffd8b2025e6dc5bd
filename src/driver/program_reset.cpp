// The reset of every subsystem's own state.
#include "driver/program_reset.h"

#include "base/legacy_context.h"

namespace kalvorin {

void reset_run_state() { reset_legacy_context(); }

}  // namespace kalvorin
