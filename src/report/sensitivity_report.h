// The sensitivity report: scaled sensitivities, identifiability and their
// pictures, written beside the "_su" file once the sensitivities are complete.
#ifndef KALVORIN_REPORT_SENSITIVITY_REPORT_H_
#define KALVORIN_REPORT_SENSITIVITY_REPORT_H_

#include <span>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// One adjustable parameter, in IPTR order.
struct ReportParameter {
  std::string name;
  std::string group;
  double value = 0.0;
  double bscal = 0.0;
  int ln = 0;          // 0 or 1
  int isenmethod = 1;  // 0 model-calculated, 1 forward, 2 central differences
  // Central differences only: the forward quotients (perturbed up minus
  // unperturbed over their difference of values) and the backward ones
  // (unperturbed minus perturbed down), NDEP each. Empty otherwise.
  std::span<const double> forward_quotients;
  std::span<const double> backward_quotients;
};

// One used observation, in input order, with its values of the forward run.
struct ReportObservation {
  std::string name;
  std::string group;
  double observed = 0.0;
  double simulated = 0.0;
};

// Everything the report is computed from; nothing is copied out of the spans.
struct SensitivityReportInput {
  // NADJ rows x NDEP columns, row k contiguous: row k holds the derivatives
  // of every simulated value with respect to adjustable parameter k.
  std::span<const double> sensitivities;
  // The square-root weight matrix, NDEP x NDEP, diagonal or with correlated blocks.
  const CDMATRIX* sqrt_weights = nullptr;
  std::vector<ReportParameter> parameters;
  std::vector<ReportObservation> observations;
};

// File names of the report for the root name (trimmed like the "_su" file's).
struct ReportFileNames {
  std::string css;
  std::string dss;
  std::string pcc;
  std::string html;
  std::string residuals;
  std::string groups;
  std::string sensitivities;
  std::string jacobian;
  std::string summary;
};
ReportFileNames report_file_names(const std::string& outname_root);

// Computes the report and replaces its files: "{root}.css.csv",
// "{root}.dss.csv", "{root}.pcc.csv" (deleted instead when the correlations
// do not exist), "{root}.report.html", "{root}.residuals.csv",
// "{root}.groups.csv", "{root}.sensitivities.csv", "{root}.jcb" and
// "{root}.summary.json". Writes nothing when there is no
// adjustable parameter or no observation. A file that cannot be written
// stops the run with a message naming it.
void write_sensitivity_report(RunContext& ctx, const SensitivityReportInput& input,
                              const std::string& outname_root);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_SENSITIVITY_REPORT_H_
