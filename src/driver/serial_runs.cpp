// One model run after another: write the model input files, run the
// command, extract the simulated values.
#include "driver/serial_runs.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "progress/progress.h"

namespace kalvorin {
namespace {

// "run 2 of 3 (SENSITIVITY job, parameter "p" perturbed)", for the lines
// that tell which run went wrong.
std::string describe_run(const RunBatch& batch, std::size_t k) {
  const std::string& parameter = batch.perturbed.size() > k ? batch.perturbed[k] : std::string();
  const std::string values =
      parameter.empty() ? "base values" : "parameter \"" + parameter + "\" perturbed";
  return "run " + std::to_string(batch.runs[k]) + " of " + std::to_string(batch.nruns) + " (" +
         batch.job + " job, " + values + ")";
}

}  // namespace

SerialRuns::SerialRuns(RunContext& ctx, Problem& problem, std::string derivatives_file,
                       ProgressLine& progress)
    : ctx_(ctx),
      model_interface_(problem.model_interface),
      setup_(model_run_setup(ctx, problem, -1)),
      derivatives_file_(trim_right(derivatives_file)) {
  // Waiting with a timeout costs a little per run; only a line that is shown
  // needs it.
  if (progress.enabled()) request_.while_running = [&progress] { progress.tick(); };
}

void SerialRuns::make_runs(const RunBatch& batch, const RunColumns& parvals,
                           RunColumns& simvals) {
  request_.command = trim_right(batch.command);
  request_.run_count = batch.nruns;
  request_.derivatives_file = batch.model_derivatives ? derivatives_file_ : "";
  for (std::size_t k = 0; k < batch.runs.size(); ++k) {
    const int n = batch.runs[k];
    const std::span<const double> values = parvals.column(n);
    request_.values.assign(values.begin(), values.end());
    request_.run = n;
    // What was written so far survives a model that takes the machine down.
    flush_main_output(ctx_);
    const ModelRunResult result = make_model_run(ctx_, model_interface_, setup_, request_);
    const CommandStatus& status = result.command_status;
    if (status.failed()) {
      write_warning(ctx_, describe_run(batch, k) + ": command \"" + request_.command +
                              "\" ended with " + describe_command_status(status));
    }
    if (result.stage == ModelRunStage::kInputFailed) {
      // Kept in the output file as well as shown on the console.
      UTL_PRINT_ERROR_TEXT(ctx_, IOUT, {}, "YES");
      UTL_STOP(ctx_);
    }
    if (result.stage == ModelRunStage::kExtractionFailed) {
      if (status.failed()) {
        write_error_line(ctx_, describe_run(batch, k) +
                                   ": its output could not be read after the command ended with " +
                                   describe_command_status(status));
      }
      // The output file keeps what went wrong; the stop shows the message on
      // the console as well.
      write_line(ctx_, IOUT, "");
      write_line(ctx_, IOUT, " Error in instruction: \"" + trim_right(ctx_.ERROR_TEXT) + "\"");
      if (!is_blank(result.instruction))
        write_line(ctx_, IOUT, " Error in instruction: \"" + trim_right(result.instruction) + "\"");
      UTL_STOP(ctx_);
    }
    std::copy(result.simulated.begin(), result.simulated.end(), simvals.column(n).begin());
  }
}

}  // namespace kalvorin
