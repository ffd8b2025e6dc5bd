// The parallel runs' link to the model interface: the description that the
// dispatcher sends, and on the runner's side the set-up from it, the writing
// of the model input files and the extraction of the simulated values. Kept
// apart so that the rest of the module does not depend on how the model
// interface holds its state.
#ifndef KALVORIN_PARALLEL_RUNNER_MODEL_H_
#define KALVORIN_PARALLEL_RUNNER_MODEL_H_

#include <string>
#include <vector>

#include "model/model_interface.h"
#include "model/model_run.h"
#include "parallel/signal_files.h"

namespace kalvorin {

// The description of the model interface from the copies that
// initialisation made of its arrays, with the number of line-advance
// instruction lines and the parameters, widths, observations and settings
// that every model run of SETUP shares.
ModelDescription describe_model(const ModelInterfaceCopies& copies, int nlineadvance,
                                const ModelRunSetup& setup);

// Room for the texts of NPT parameter values; false when NPT is not usable.
bool allocate_runner_values(int npt);

// Parts of the set-up, in the order they are made.
enum class RunnerSetupStep { kNone, kInputFiles, kTemplates, kOutputFiles, kInstructions };

// Sets up the runner's model interface from DESCRIPTION to the state that
// the dispatcher built from its input blocks; the first step that fails,
// or kNone.
RunnerSetupStep install_model_description(const ModelDescription& description);

// Deletes the model output files that the last run wrote; false, with
// ERROR_TEXT naming the file, when one cannot be deleted.
bool clear_runner_model_output();

// Writes every model input file from its template with VALUES (NPT).
bool write_runner_model_input(std::vector<double>& values);

// Reads the NEXTRACT simulated values; on failure INSTRUCTION holds the
// instruction that failed.
bool extract_runner_values(std::vector<double>& values, std::string& instruction);

// Forgets the runner's model interface (between tests).
void reset_runner_model();

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RUNNER_MODEL_H_
