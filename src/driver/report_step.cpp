// The sensitivity report step of the control loop.
#include "driver/report_step.h"


namespace kalvorin {

void MAIN_UEV_SENSITIVITY_REPORT(RunContext& ctx, const SensitivityReportInput& input,
                                 const RunOptions& options) {
  if (options.report) write_sensitivity_report(ctx, input, options.outname);
}

}  // namespace kalvorin
