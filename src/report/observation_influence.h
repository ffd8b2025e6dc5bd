// What each observation contributes to the fit: residuals, weighted
// residuals, leverages and Cook's distances, at the values of the forward run.
#ifndef KALVORIN_REPORT_OBSERVATION_INFLUENCE_H_
#define KALVORIN_REPORT_OBSERVATION_INFLUENCE_H_

#include <string>
#include <vector>

#include "report/sensitivity_analysis.h"

namespace kalvorin {

struct ObservationInfluence {
  std::vector<double> residuals;  // observed - simulated
  std::vector<double> weighted;   // square-root weights times the residuals
  double phi = 0.0;               // sum of the weighted residuals squared
  // Diagonal of the hat matrix of the weighted Jacobian; empty when it does
  // not exist, and then `why_no_leverage` says why.
  std::vector<double> leverage;
  std::string why_no_leverage;
  // Cook's distances, NaN where one is not finite; empty when there are no
  // leverages or no more observations than parameters (`why_no_cooks`).
  std::vector<double> cooks;
  std::string why_no_cooks;
  double error_variance = 0.0;  // phi / (NDEP - NADJ); NaN when NDEP <= NADJ
};

// requires: ANALYSIS computed from INPUT.
ObservationInfluence observation_influence(RunContext& ctx, const SensitivityReportInput& input,
                                           const SensitivityAnalysis& analysis);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_OBSERVATION_INFLUENCE_H_
