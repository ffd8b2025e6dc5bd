// The fit statistics of a forward run: the table of observed, simulated and
// weighted values, the extremes and average of the weighted residuals, and
// the sums of squared weighted residuals.
#ifndef KALVORIN_STATISTICS_FIT_STATISTICS_H_
#define KALVORIN_STATISTICS_FIT_STATISTICS_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// The accumulators of one report; the caller owns them.
struct FitSums {
  double weighted_residuals = 0.0;
  double squared_weighted_residuals = 0.0;
  // With prior information, of which this program has none: equal to the above.
  double squared_weighted_residuals_with_prior = 0.0;
};

void MAIN_RESET_FITSUMS(FitSums& sums);

// The dependents' tables that the report reads, at i - 1; the caller owns
// them. MATRIX_WEIGHTED tells a weight from a variance-covariance matrix; a
// nonzero NONDETECT value marks the observation with "*". WS is the square
// root of the weight matrix.
struct FitObservations {
  const std::vector<std::string>& names;
  const std::vector<double>& observed;
  const std::vector<bool>& matrix_weighted;
  const std::vector<double>& nondetect;
  const CDMATRIX& ws;
};

// The simulated values of one forward run and their residuals, at i - 1.
struct FitResiduals {
  const std::vector<double>& simvals;
  const std::vector<double>& resids;
  const std::vector<double>& wtdresids;
};

// Writes the report for the NDEP dependents (the names of OBSERVATIONS) to
// IOUT, nothing when NDEP < 1, and adds to SUMS.
void STA_UEV_FIT(RunContext& ctx, int iout, const FitObservations& observations,
                 const FitResiduals& run, FitSums& sums);

}  // namespace kalvorin

#endif  // KALVORIN_STATISTICS_FIT_STATISTICS_H_
