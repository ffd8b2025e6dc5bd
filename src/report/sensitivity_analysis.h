// The numbers of the sensitivity report: scaled sensitivities, the singular
// values of the weighted scaled Jacobian, parameter correlations and the
// per-parameter quality measures.
#ifndef KALVORIN_REPORT_SENSITIVITY_ANALYSIS_H_
#define KALVORIN_REPORT_SENSITIVITY_ANALYSIS_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "report/sensitivity_report.h"

namespace kalvorin {

// A singular value at or below this fraction of the largest counts as zero:
// the combination of parameters it belongs to moves the weighted simulated
// values 100,000 times less than the best-resolved one, which is below the
// precision difference quotients of model output usually carry. It also
// keeps clear of the rounding of the normal matrix, from whose eigenvalues
// the singular values come (about 1e-8 of the largest).
inline constexpr double kResolvableRatio = 1e-5;

struct ParameterQuality {
  double scale = 0.0;  // |value|, or BSCAL when that replaces it
  bool scale_is_bscal = false;
  double css = 0.0;
  double css_ratio = 0.0;        // css / largest css
  double identifiability = 0.0;  // NaN when the singular values were not computed
  int zero_sensitivities = 0;    // observations whose sensitivity is exactly 0
  // Largest one-percent scaled sensitivity in magnitude (signed), and its
  // observation (0-based; -1 when every one is 0).
  double one_percent = 0.0;
  int one_percent_observation = -1;
  // Central differences: largest |forward - backward| over the observations
  // divided by the largest |quotient| of either kind, and where; NaN and -1
  // otherwise.
  double disagreement = 0.0;
  int disagreement_observation = -1;
};

struct SensitivityAnalysis {
  int nadj = 0;
  int ndep = 0;
  // Dimensionless scaled sensitivities, column-major NDEP x NADJ: the
  // column of parameter j is contiguous.
  std::vector<double> dss;
  std::vector<ParameterQuality> parameters;
  // False when a scaled sensitivity is not finite; nothing below is then computed.
  bool finite = true;
  std::vector<double> singular_values;  // descending
  // Right singular vectors, column-major NADJ x NADJ, column k for singular
  // value k, each with its largest component positive.
  std::vector<double> right_vectors;
  int rank = 0;                   // singular values above kResolvableRatio times the largest
  double condition_number = 0.0;  // largest over smallest singular value
  // Correlation coefficients, column-major NADJ x NADJ; empty when the
  // matrix is singular (rank < NADJ) or not finite.
  std::vector<double> correlations;

  double dss_at(int observation, int parameter) const {
    return dss[static_cast<std::size_t>(parameter) * ndep + observation];
  }
  double correlation(int j, int k) const {
    return correlations[static_cast<std::size_t>(k) * nadj + j];
  }
  double right_vector(int component, int k) const {
    return right_vectors[static_cast<std::size_t>(k) * nadj + component];
  }
  bool singular() const { return !finite || rank < nadj; }
};

// requires: NADJ >= 1 and NDEP >= 1, the sensitivities NADJ x NDEP, the
// weights NDEP x NDEP, and NDEP quotients of each kind for every parameter
// that has them.
// Stops the run when the decomposition does not converge.
SensitivityAnalysis analyse_sensitivities(RunContext& ctx, const SensitivityReportInput& input);

// The same analysis without a stop: none when INPUT does not fit or the
// decomposition does not converge. Nothing is written through CTX.
std::optional<SensitivityAnalysis> analyse_sensitivities_if_converged(
    RunContext& ctx, const SensitivityReportInput& input);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_SENSITIVITY_ANALYSIS_H_
