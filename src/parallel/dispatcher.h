// The dispatcher's side of parallel runs: configuration, the start-up search
// for runners, the delivery of the model description, and the stopping of
// the runners at the end. Batches of runs are made by PLL_MAKE_RUNS
// (parallel/run_dispatch.h).
#ifndef KALVORIN_PARALLEL_DISPATCHER_H_
#define KALVORIN_PARALLEL_DISPATCHER_H_

#include "parallel/dispatcher_state.h"
#include "parallel/signal_files.h"

namespace kalvorin {

// Every routine here works on the dispatcher's tables S, which the caller
// owns for the whole run.

// Reads PARALLEL_CONTROL and PARALLEL_RUNNERS from unit IN (echo to IOUT)
// into S; when parallel runs are on, finds the runners and sends each one
// the model description: MODEL_INTERFACE, the copy that MIO_INI_ARRAYS
// made, with what every run of SETUP shares (both kept in S for runners
// that announce themselves later). PARALLEL tells the caller whether runs
// go to the runners.
// Stops the run when none is found or the blocks are wrong.
void PLL_INI_DISPATCHER(RunContext& ctx, DispatcherState& s, int in, int iout,
                        ModelInterfaceTable model_interface, ModelRunSetup setup, bool& parallel);

// Reads and checks the same blocks as PLL_INI_DISPATCHER without looking
// for the runners or writing to their directories.
void PLL_INI_CHECK(RunContext& ctx, DispatcherState& s, int in, int iout, bool& parallel);

// Writes "vdispatch.rdy" to runner RUNNER (from 1); status 2 on success.
void PLL_WRITE_DISPATCH(RunContext& ctx, DispatcherState& s, int runner);

// Tells every runner to stop (or reset), waits for them and reports their
// status on the console.
void PLL_STOP_RUNNERS(RunContext& ctx, DispatcherState& s);

// Releases the runner table and the stored blocks, and restores the
// defaults.
void PLL_CLN(RunContext& ctx, DispatcherState& s);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_DISPATCHER_H_
