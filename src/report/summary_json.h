// The report's verdict for pipelines: phi, phi by group, the condition
// number and the quality of each adjustable parameter, as JSON.
#ifndef KALVORIN_REPORT_SUMMARY_JSON_H_
#define KALVORIN_REPORT_SUMMARY_JSON_H_

#include <string>
#include <vector>

#include "report/group_shares.h"

namespace kalvorin {

// {"phi": ..., "groups": [{"group", "observations", "phi"}...],
//  "condition_number": ..., "rank": ..., "parameters": [{"parameter",
//  "group", "value", "scale", "css", "identifiability",
//  "largest_dss_observation"}...]}; numbers that do not exist are null.
void write_summary_json(RunContext& ctx, const std::string& name,
                        const SensitivityReportInput& input, const SensitivityAnalysis& analysis,
                        const ObservationInfluence& influence,
                        const std::vector<GroupShare>& groups);

// The observation (0-based) with the largest |dss| for parameter J; -1 when
// every one is 0 or not finite.
int largest_dss_observation(const SensitivityAnalysis& analysis, int j);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_SUMMARY_JSON_H_
