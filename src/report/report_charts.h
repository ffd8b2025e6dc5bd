// The inline SVG charts of the report page. Each chart's marks are the
// rect children of one group with an id, so that the page can be checked.
#ifndef KALVORIN_REPORT_REPORT_CHARTS_H_
#define KALVORIN_REPORT_REPORT_CHARTS_H_

#include <string>

#include <vector>

#include "report/group_shares.h"
#include "report/sensitivity_analysis.h"

namespace kalvorin {

// Above this many observations the heat map shows one row per observation
// group (root mean square of its members' values) instead of one per observation.
inline constexpr int kLargestHeatMapRows = 2000;

// Composite scaled sensitivities, largest first, on a log axis with the
// line at 1% of the largest. Bars: group "css-bars".
void append_css_chart(std::string& out, const SensitivityReportInput& input,
                      const SensitivityAnalysis& analysis);

// Dimensionless scaled sensitivities, observations (or groups) x
// parameters, with a line and a label between observation groups. Cells:
// group "dss-cells".
void append_dss_map(std::string& out, const SensitivityReportInput& input,
                    const SensitivityAnalysis& analysis);

// The objective function by observation group, on a linear axis with each
// group's share. Bars: group "phi-bars".
void append_phi_chart(std::string& out, const std::vector<GroupShare>& groups);

// Correlation coefficients, parameters x parameters. Cells: group
// "pcc-cells". requires: the correlations exist.
void append_pcc_map(std::string& out, const SensitivityReportInput& input,
                    const SensitivityAnalysis& analysis);

// Singular values on a log axis with the resolvable limit. Bars: group
// "sv-bars". requires: the singular values exist.
void append_spectrum(std::string& out, const SensitivityAnalysis& analysis);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_CHARTS_H_
