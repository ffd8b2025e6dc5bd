// What a run keeps beside its problem: the tables of each subsystem, owned
// here for the whole run and passed down to the code that reads or changes
// them, so that two runs in one process share nothing.
#ifndef KALVORIN_DRIVER_RUN_STATE_H_
#define KALVORIN_DRIVER_RUN_STATE_H_

#include <optional>

#include "base/background_task.h"
#include "dx/dx_files.h"
#include "parallel/dispatcher_state.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

struct RunState {
  // One member per subsystem, each on a line of its own.
  DxRegistry dx;  // the data-exchange files written
  SensitivityState sensitivity;
  DispatcherState dispatcher;  // the runners and their configuration
  // The input's work tables, freed while the set-up goes on; waited for
  // before the model runs.
  std::optional<BackgroundTask> input_release;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_RUN_STATE_H_
