// The self-contained report page: charts, tables and notes in one file,
// no script and nothing fetched.
#ifndef KALVORIN_REPORT_REPORT_HTML_H_
#define KALVORIN_REPORT_REPORT_HTML_H_

#include <string>
#include <string_view>

#include <vector>

#include "report/group_shares.h"
#include "report/sensitivity_analysis.h"

namespace kalvorin {

// Pairs whose correlation exceeds this in magnitude are listed.
inline constexpr double kListedCorrelation = 0.95;

// Observations listed by leverage and by Cook's distance.
inline constexpr int kListedObservations = 20;

// The page ends with this; a later job puts a section of its own before it.
inline constexpr std::string_view kReportPageEnd = "</body>\n</html>\n";

std::string report_html_text(const std::string& title, const SensitivityReportInput& input,
                             const SensitivityAnalysis& analysis,
                             const ObservationInfluence& influence,
                             const std::vector<GroupShare>& groups);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_HTML_H_
