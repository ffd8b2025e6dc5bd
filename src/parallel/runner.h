// The runner's side of the protocol: announcing itself, taking the model
// description, taking a run, making it, returning its result and stopping.
// A runner works in its own directory and names every signal file without
// a directory.
#ifndef KALVORIN_PARALLEL_RUNNER_H_
#define KALVORIN_PARALLEL_RUNNER_H_

#include <memory>
#include <string>
#include <vector>

#include "base/thread_team.h"
#include "parallel/runner_model.h"
#include "parallel/signal_files.h"

namespace kalvorin {

// What the runner keeps between its operations: owned by the runner's main
// and passed to each of them as R.
struct RunnerState {
  std::string RUNNERLABEL;        // blank: messages take their nameless form
  std::string RENAMECMD;          // as received; renames use the file system
  ModelInterfaceCounts counts;
  RunnerModel model;              // set up from the description received
  RunAssignment assignment;       // the current run
  std::string PLL_MESSAGE;        // second part of a failure report
  std::string command_failure;    // how the current run's command failed; empty when it did not
  std::unique_ptr<ThreadTeam> result_team;  // formats large results; made with the first
  bool stopped = false;           // PLL_RUNNER_STOP has run
  bool stopped_on_error = false;  // ... and written a failure report
};

// Announces the runner with "vrunner.rdy" on UNIT and waits. On a model
// description: reads its head into COUNTS and returns with "vdispatch.rdy"
// still open on UNIT. On "vdispatch.fin" holding RESET: sets RESTART and
// returns; on any other stop signal ends the runner. RESTART is also set
// when the announcement cannot be written. BANNER, when given, is written
// first.
void PLL_INI_RUNNER_DIM(RunContext& ctx, RunnerState& r, int unit, bool& restart,
                        ModelInterfaceCounts& counts, const std::string& banner = {});

// Reads the rest of the description from UNIT and sets up the model
// interface from it; ends the runner on failure.
void PLL_INI_RUNNER_ARRAYS(RunContext& ctx, RunnerState& r, int unit,
                           const ModelInterfaceCounts& counts);

// Reads and deletes "vdispar.rdy" with NPE values into the runner state.
// IFAIL 1 when the file went away between a failed read and the retry.
void PLL_READ_DISPAR(RunContext& ctx, RunnerState& r, int& ifail, int npe);

// Writes the model input files for VALUES; ends the runner on failure.
void PLL_RUNNER_INPUT(RunContext& ctx, RunnerState& r, std::vector<double>& values);

// Runs the run command once, its result not examined.
void PLL_RUNNER_COMMAND(RunContext& ctx, RunnerState& r, int run, int runs);

// Runs the run command, trying again while it cannot be started; false
// (TEXT and PLL_MESSAGE saying why) after the last attempt.
bool PLL_RUNNER_TRYCOMMAND(RunContext& ctx, RunnerState& r, int run, int runs, std::string& text);

// Reads the simulated values; ends the runner on failure.
void PLL_RUNNER_EXTRACT(RunContext& ctx, RunnerState& r, std::vector<double>& values);

// Writes "vrundep.rdy" for run RUN; ends the runner when it cannot.
void PLL_WRITE_RUNDEP(RunContext& ctx, RunnerState& r, int run, const std::vector<double>& values);

// Removes the runner's signal files, reports a failure when ERROR is set,
// writes "vrunner.fin" and ends the runner (through UTL_STOP).
[[noreturn]] void PLL_RUNNER_STOP(RunContext& ctx, RunnerState& r, bool error = false);

// Deletes the signal files that an earlier runner or dispatcher left in the
// current directory; a runner that is just starting has nothing to answer.
void remove_stale_signal_files(RunContext& ctx);

// The main sequence of the runner program: announce, take the description,
// make runs until told to stop. Never returns.
[[noreturn]] void runner_main_sequence(RunContext& ctx, RunnerState& r);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RUNNER_H_
