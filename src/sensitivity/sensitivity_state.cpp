// The sensitivity subsystem's storage.
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

SensitivityState& sensitivity_state() {
  static SensitivityState state;
  return state;
}

void SEN_CLN() { sensitivity_state() = SensitivityState{}; }

}  // namespace kalvorin
