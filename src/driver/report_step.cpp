// The sensitivity report step of the control loop.
#include "driver/report_step.h"


namespace kalvorin {

void MAIN_UEV_SENSITIVITY_REPORT(const SensitivityReportInput& input, const RunOptions& options) {
  if (options.report) write_sensitivity_report(input, options.outname);
}

}  // namespace kalvorin
