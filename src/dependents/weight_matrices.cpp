// The weighting of the used observations.
#include "dependents/weight_matrices.h"

namespace kalvorin {

void MAIN_INI_DEPARRAYS(int ndep, DependentWeights& weights) {
  weights.names.assign(ndep > 0 ? static_cast<std::size_t>(ndep) : 0, "");
}

}  // namespace kalvorin
