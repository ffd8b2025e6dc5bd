// The sensitivity report as a step of the control loop.
#ifndef KALVORIN_DRIVER_REPORT_STEP_H_
#define KALVORIN_DRIVER_REPORT_STEP_H_

#include "driver/options.h"
#include "report/sensitivity_report.h"

namespace kalvorin {

// Called right after the "_su" file is written: writes the report files
// from the root OUTNAME unless OPTIONS set REPORT = NO.
void MAIN_UEV_SENSITIVITY_REPORT(RunContext& ctx, const SensitivityReportInput& input,
                                 const RunOptions& options);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_REPORT_STEP_H_
