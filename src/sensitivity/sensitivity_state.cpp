// The sensitivity subsystem's storage.
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {

void SEN_CLN(SensitivityState& state) { state = SensitivityState{}; }

}  // namespace kalvorin
