// Residuals and weighted residuals of a forward run, and their table.
#ifndef KALVORIN_DEPENDENTS_RESIDUALS_H_
#define KALVORIN_DEPENDENTS_RESIDUALS_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// RESIDUALS = OBSERVED - SIMULATED for the used observations;
// WEIGHTED = WS x RESIDUALS.
void DEP_UEV_RESIDUALS(RunContext& ctx, const std::vector<double>& observed,
                       const std::vector<double>& simulated, const CDMATRIX& ws,
                       std::vector<double>& residuals, std::vector<double>& weighted);

// Writes the table of the OBSERVED and SIMULATED values of the observations
// NAMES with residuals and weighted residuals, and the sum of squared
// weighted residuals.
void DEP_UEV_WRITERESIDUALS(RunContext& ctx, int iout, const std::vector<std::string>& names,
                            const std::vector<double>& observed,
                            const std::vector<double>& simulated,
                            const std::vector<double>& residuals,
                            const std::vector<double>& weighted);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_RESIDUALS_H_
