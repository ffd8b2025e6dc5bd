// The report's files with one row per used observation, for pandas.
#ifndef KALVORIN_REPORT_OBSERVATION_CSV_H_
#define KALVORIN_REPORT_OBSERVATION_CSV_H_

#include <string>

#include "report/observation_influence.h"

namespace kalvorin {

// observation,group,observed,simulated,residual,weighted_residual,leverage,cooks_d;
// a leverage or Cook's distance that does not exist is left empty.
void write_residuals_csv(RunContext& ctx, const std::string& name,
                         const SensitivityReportInput& input,
                         const ObservationInfluence& influence);

// observation,group, then the parameter names: the unscaled sensitivities.
void write_sensitivities_csv(RunContext& ctx, const std::string& name,
                             const SensitivityReportInput& input);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_OBSERVATION_CSV_H_
