// One model run: the model input files written from their templates, the
// model command run, the simulated values extracted. The serial control
// loop and the runner both make their runs through make_model_run. Also the
// routines of the Parts for running a command and rounding values.
#ifndef KALVORIN_MODEL_MODEL_RUN_H_
#define KALVORIN_MODEL_MODEL_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/model_commands.h"
#include "model/model_interface.h"
#include "model/model_run_setup.h"
#include "platform/command.h"

namespace kalvorin {

struct ModelRunRequest {
  std::vector<double> values;  // NPAR values, rounded here to what is written
  std::string command;         // without trailing blanks; blank: no command is run
  int run = 0;                 // for the progress line; 0: not shown
  int run_count = 0;           // 0: not shown
  std::string derivatives_file{};  // the model writes it in this run: cleared too; blank: none
  std::function<void()> while_running{};  // called about once a second while the command runs
};

enum class ModelRunStage { kDone, kInputFailed, kExtractionFailed };

struct ModelRunResult {
  ModelRunStage stage = ModelRunStage::kDone;
  std::vector<double> values;     // the values as the model read them
  std::vector<double> simulated;  // NDEP
  std::string instruction;        // the failing instruction; ERROR_TEXT holds the message
  CommandStatus command_status;   // how the command ended (an exit with 0 when none was run)
};

// Makes one run with the description MIO. A failure is returned, not
// stopped on: ERROR_TEXT says why.
ModelRunResult make_model_run(RunContext& ctx, ModelInterfaceTable& mio, const ModelRunSetup& setup,
                              const ModelRunRequest& request);

// The model output files of MIO that a run may delete before it starts:
// each one but any that is the same file as one the run has opened so far
// (a template, an instruction file, the main files), which is no output.
std::vector<std::string> model_output_files_to_clear(RunContext& ctx,
                                                     const ModelInterfaceTable& mio);

// Deletes each of FILES that exists. False, with ERROR_TEXT naming the file
// and the reason, when one cannot be deleted.
bool clear_model_output(RunContext& ctx, const std::vector<std::string>& files);

// Runs COMMAND in the working directory and waits for it, with the progress
// lines (from VERBOSE 4) on IUNIT: above 0 a file unit, below 0 the
// console, 0 no lines. IRUN and NRUNS only decorate the progress line.
// WHILE_RUNNING, when given, is called about once a second meanwhile.
CommandStatus run_model_command(RunContext& ctx, const std::string& command, int iunit,
                                std::optional<int> irun = {}, std::optional<int> nruns = {},
                                const std::function<void()>& while_running = {});

// Runs command ICOMMAND (from 1) of COMMANDS as run_model_command does.
void BAS_EXE_RUN(RunContext& ctx, const ModelCommands& commands, int icommand, int iunit,
                 std::optional<int> irun = {}, std::optional<int> nruns = {});

// Replaces each of the NPAR VALUES by the value of its text written in
// width NW(i) under the two model-interface settings; stops when one does
// not fit, with the message naming the first such parameter of NAMES.
void BAS_ADA_PARVALUES(RunContext& ctx, int nopoint, int npar, const std::vector<int>& nw,
                       int double_protocol, std::vector<double>& values,
                       const std::vector<std::string>& names);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_MODEL_RUN_H_
