// Batches of model runs on the runners, and the files of one run: the
// assignment sent to a runner and the result read back from it.
#ifndef KALVORIN_PARALLEL_RUN_DISPATCH_H_
#define KALVORIN_PARALLEL_RUN_DISPATCH_H_

#include <functional>
#include <string>
#include <vector>

#include "parallel/dispatcher_state.h"

namespace kalvorin {

class ProgressLine;

// Who follows a batch of runs as it goes.
struct BatchWatch {
  // Called with the index (from 0) of every run as soon as its simulated
  // values are in, so that a finished run is recorded while the batch goes on.
  std::function<void(int)> on_result{};
  ProgressLine* progress = nullptr;  // shows the runs done and the runners busy
};

// Makes NRUNS runs on the runners of S: run j (from 0) with the NPT values of
// PARAMETER_VALUES[j]; SIMULATED_VALUES[j] receives its NEXTRACT simulated
// values (the table grows to NRUNS columns when it has fewer). COMMAND,
// when not blank, becomes the run command of this and later batches.
// Returns once every run is done; stops the program when no runner is left,
// when the user interrupts, or when no command was ever given. Does nothing
// when parallel runs are off.
// WATCH, when given, follows the batch.
void PLL_MAKE_RUNS(RunContext& ctx, DispatcherState& s, int nruns,
                   const std::vector<std::vector<double>>& parameter_values,
                   const std::string& command, std::vector<std::vector<double>>& simulated_values,
                   const BatchWatch& watch = {});

// Writes "vdispar.rdy" for run RUN (from 1) of NRUNS to runner RUNNER (from
// 1). IFAIL 1 when the assignment could not be written.
void PLL_WRITE_DISPAR(RunContext& ctx, const DispatcherState& s, int& ifail, int run, int runner,
                      int nruns, const std::vector<double>& values);

// Removes a "vrundep.rdy" left in RUNNER's directory; true when none is left.
bool PLL_CLEAR_RUNDEP(RunContext& ctx, const DispatcherState& s, int runner);

// Reads and deletes RUNNER's "vrundep.rdy" for run RUN and returns IERR: 0
// values read and file deleted; 1 the file cannot be opened or read; 2 it
// belongs to another run (values not read); 3 values read but the file not
// deleted. PROBLEM, when given, receives what was wrong with the file (IERR 1, 2).
// The team of S, when it has one, shares the reading of a large result.
int PLL_READ_RUNDEP(RunContext& ctx, const DispatcherState& s, int run, int runner, int nextract,
                    std::vector<double>& values, std::string* problem = nullptr);

// Seconds since START on the monotonic clock.
double UTL_ELAPSEDSECONDS(RunContext& ctx, double start);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_RUN_DISPATCH_H_
