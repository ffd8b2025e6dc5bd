// One model run after another: write the model input files, run the
// command, extract the simulated values.
#include "driver/serial_runs.h"

#include <algorithm>

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/text_util.h"
#include "platform/output.h"

namespace kalvorin {

SerialRuns::SerialRuns(Problem& problem)
    : model_interface_(problem.model_interface), setup_(model_run_setup(problem, -1)) {}

void SerialRuns::make_runs(const RunBatch& batch, const RunColumns& parvals,
                           RunColumns& simvals) {
  request_.command = trim_right(batch.command);
  request_.run_count = batch.nruns;
  for (int n : batch.runs) {
    const std::span<const double> values = parvals.column(n);
    request_.values.assign(values.begin(), values.end());
    request_.run = n;
    // What was written so far survives a model that takes the machine down.
    flush_main_output();
    const ModelRunResult result = make_model_run(model_interface_, setup_, request_);
    if (result.stage == ModelRunStage::kInputFailed) UTL_STOP();
    if (result.stage == ModelRunStage::kExtractionFailed) {
      // The output file keeps what went wrong; the stop shows the message on
      // the console as well.
      write_line(IOUT, "");
      write_line(IOUT, " Error in instruction: \"" + trim_right(ERROR_TEXT) + "\"");
      if (!is_blank(result.instruction))
        write_line(IOUT, " Error in instruction: \"" + trim_right(result.instruction) + "\"");
      UTL_STOP();
    }
    std::copy(result.simulated.begin(), result.simulated.end(), simvals.column(n).begin());
  }
}

}  // namespace kalvorin
