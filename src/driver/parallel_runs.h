// Model runs of a batch made by the runners, through the parallel
// dispatcher.
#ifndef KALVORIN_DRIVER_PARALLEL_RUNS_H_
#define KALVORIN_DRIVER_PARALLEL_RUNS_H_

#include <vector>

#include "base/run_context.h"
#include "driver/problem.h"
#include "driver/run_maker.h"
#include "parallel/dispatcher_state.h"
#include "progress/progress.h"

namespace kalvorin {

// Reads PARALLEL_CONTROL and PARALLEL_RUNNERS from the main input file into
// DISPATCHER and,
// when parallel runs are on, finds the runners and sends each one the
// description of PROBLEM's model interface (a copy that MIO_INI_ARRAYS
// makes first, for every run). True when runs go to the
// runners; stops the run when none is found.
bool start_parallel_runs(RunContext& ctx, DispatcherState& dispatcher, const Problem& problem);

// The runs go to the runners of DISPATCHER; both it and CTX outlive this
// value.
class ParallelRuns final : public RunMaker {
 public:
  // The runners' work is shown on PROGRESS.
  ParallelRuns(RunContext& ctx, DispatcherState& dispatcher, ProgressLine& progress)
      : ctx_(ctx), dispatcher_(dispatcher), progress_(progress) {}
  void make_runs(const RunBatch& batch, const RunColumns& parvals, RunColumns& simvals) override;

 private:
  RunContext& ctx_;
  DispatcherState& dispatcher_;
  std::vector<std::vector<double>> values_;
  std::vector<std::vector<double>> simulated_;
  ProgressLine& progress_;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PARALLEL_RUNS_H_
