// The dispatcher's side of parallel runs: configuration, the start-up search
// for runners, the delivery of the model description, and the stopping of
// the runners at the end. Batches of runs are made by PLL_MAKE_RUNS
// (parallel/run_dispatch.h).
#ifndef KALVORIN_PARALLEL_DISPATCHER_H_
#define KALVORIN_PARALLEL_DISPATCHER_H_

#include "parallel/signal_files.h"

namespace kalvorin {

// Reads PARALLEL_CONTROL and PARALLEL_RUNNERS from unit IN (echo to IOUT);
// when parallel runs are on, finds the runners and sends each one
// DESCRIPTION. PARALLEL tells the caller whether runs go to the runners.
// Stops the run when none is found or the blocks are wrong.
void PLL_INI_DISPATCHER(int in, int iout, const ModelDescription& description, bool& parallel);

// Reads and checks the same blocks as PLL_INI_DISPATCHER without looking
// for the runners or writing to their directories.
void PLL_INI_CHECK(int in, int iout, bool& parallel);

// Writes "vdispatch.rdy" to runner RUNNER (from 1); status 2 on success.
void PLL_WRITE_DISPATCH(int runner);

// Tells every runner to stop (or reset), waits for them and reports their
// status on the console.
void PLL_STOP_RUNNERS();

// Releases the runner table and the stored blocks.
void PLL_CLN();

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_DISPATCHER_H_
