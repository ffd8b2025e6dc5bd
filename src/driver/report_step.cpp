// The sensitivity report step of the control loop.
#include "driver/report_step.h"

#include "driver/program_state.h"

namespace kalvorin {

void MAIN_UEV_SENSITIVITY_REPORT(const SensitivityReportInput& input) {
  if (SENSITIVITY_REPORT) write_sensitivity_report(input, OUTNAME);
}

}  // namespace kalvorin
