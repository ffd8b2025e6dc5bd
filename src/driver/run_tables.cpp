// The driver's tables of the dependents and the weight matrices.
#include "driver/run_tables.h"

namespace kalvorin {

// One global table set serves the whole driver; the functions here resize its arrays, blank its
// weight matrices or replace it whole.
DriverDependents RUN_DEPENDENTS;

void reset_weight_matrices() {
  RUN_DEPENDENTS.weight_matrix = CDMATRIX{};
  RUN_DEPENDENTS.sqrt_weight_matrix = CDMATRIX{};
  RUN_DEPENDENTS.log_determinant = 0.0;
}

void MAIN_INI_DEPARRAYS(int ndep) {
  // A negative count is taken as zero; cast directly, it would ask for an enormous array.
  const std::size_t n = ndep > 0 ? static_cast<std::size_t>(ndep) : 0;
  RUN_DEPENDENTS.names.assign(n, "");
  RUN_DEPENDENTS.simvals.assign(n, 0.0);
  RUN_DEPENDENTS.resids.assign(n, 0.0);
  RUN_DEPENDENTS.wtdresids.assign(n, 0.0);
}

void release_run_tables() { RUN_DEPENDENTS = DriverDependents{}; }

}  // namespace kalvorin
