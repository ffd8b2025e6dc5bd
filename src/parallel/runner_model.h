// The runner's model interface: the set-up from the description that the
// dispatcher sends, the writing of the model input files and the extraction
// of the simulated values. Kept apart so that the rest of the module does
// not depend on how the model interface holds its state.
#ifndef KALVORIN_PARALLEL_RUNNER_MODEL_H_
#define KALVORIN_PARALLEL_RUNNER_MODEL_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "parallel/signal_files.h"

namespace kalvorin {

// The runner's model interface and what all its runs share.
struct RunnerModel {
  ModelInterfaceTable mio;
  ModelRunSetup setup;
};

// Room for the texts of NPT parameter values; false when NPT is not usable.
bool allocate_runner_values(RunContext& ctx, RunnerModel& model, int npt);

// Parts of the set-up, in the order they are made.
enum class RunnerSetupStep { kNone, kInputFiles, kTemplates, kOutputFiles, kInstructions };

// Sets up MODEL anew from the description received (RECEIVED and its
// SETUP, as read from "vdispatch.rdy") to the state that the dispatcher
// built from its input blocks; the first step that fails, or kNone.
RunnerSetupStep install_model_description(RunContext& ctx, RunnerModel& model,
                                          const ModelInterfaceTable& received,
                                          const ModelRunSetup& setup);

// Deletes the model output files that the last run wrote; false, with
// ERROR_TEXT naming the file, when one cannot be deleted.
bool clear_runner_model_output(RunContext& ctx, const RunnerModel& model);

// Writes every model input file from its template with VALUES (NPT).
bool write_runner_model_input(RunContext& ctx, RunnerModel& model, std::vector<double>& values);

// Reads the NEXTRACT simulated values; on failure INSTRUCTION holds the
// instruction that failed.
bool extract_runner_values(RunContext& ctx, RunnerModel& model, std::vector<double>& values,
                           std::string& instruction);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RUNNER_MODEL_H_
