// The parallel runs' link to the model interface: the description that the
// dispatcher sends, and on the runner's side the set-up from it, the writing
// of the model input files and the extraction of the simulated values. Kept
// apart so that the rest of the module does not depend on how the model
// interface holds its state.
#ifndef KALVORIN_PARALLEL_RUNNER_MODEL_H_
#define KALVORIN_PARALLEL_RUNNER_MODEL_H_

#include <string>
#include <vector>

#include "parallel/signal_files.h"

namespace kalvorin {

// The description of the model interface as initialisation left it, with
// the NPT template parameters APAR and their widths NW, the NEXTRACT
// observation names, the two number-writer settings, the read flag of each
// category and the number of line-advance instruction lines.
ModelDescription describe_model(const std::vector<std::string>& apar, const std::vector<int>& nw,
                                const std::vector<std::string>& observation_names, int nopoint,
                                int double_flag, const std::vector<bool>& read_flags);

// Room for the texts of NPT parameter values; false when NPT is not usable.
bool allocate_runner_values(int npt);

// Parts of the set-up, in the order they are made.
enum class RunnerSetupStep { kNone, kInputFiles, kTemplates, kOutputFiles, kInstructions };

// Sets up the model interface from DESCRIPTION to the state that the
// dispatcher built from its input blocks; the first step that fails, or
// kNone.
RunnerSetupStep install_model_description(const ModelDescription& description);

// Writes every model input file from its template with VALUES (NPT).
bool write_runner_model_input(const ModelDescription& description, std::vector<double>& values);

// Reads the NEXTRACT simulated values; on failure INSTRUCTION holds the
// instruction that failed.
bool extract_runner_values(const ModelDescription& description, std::vector<double>& values,
                           std::string& instruction);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RUNNER_MODEL_H_
