// The sensitivity subsystem's storage.
#include "sensitivity/sensitivity_state.h"

#include "model/model_commands.h"

namespace kalvorin {

void SEN_CLN(SensitivityState& state) {
  state = SensitivityState{};
  // The command selection follows IPERTURB, which is back at perturbation.
  set_model_calculated_sensitivities(false);
}

}  // namespace kalvorin
