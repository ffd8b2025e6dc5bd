// The batches of a job handed to the runners.
#include "driver/parallel_runs.h"

#include <algorithm>
#include <utility>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "parallel/dispatcher.h"
#include "parallel/run_dispatch.h"

namespace kalvorin {

bool start_parallel_runs(RunContext& ctx, DispatcherState& dispatcher, const Problem& problem) {
  // The runners get a copy of the model-interface arrays, made before the
  // parallel blocks are read.
  ModelInterfaceTable copy;
  int ifail = 0;
  MIO_INI_ARRAYS(problem.model_interface, ifail, MIO_INI_DIMS(problem.model_interface), copy);
  if (ifail != 0) UTL_STOP(ctx, " Programming error: MIO_INI_ARRAYS reports failure");
  bool parallel = false;
  PLL_INI_DISPATCHER(ctx, dispatcher, IN, IOUT, std::move(copy), model_run_setup(ctx, problem, -1),
                     parallel);
  return parallel;
}

void ParallelRuns::make_runs(const RunBatch& batch, const RunColumns& parvals,
                             RunColumns& simvals) {
  if (batch.runs.empty()) return;
  values_.clear();
  for (int n : batch.runs) {
    const std::span<const double> column = parvals.column(n);
    values_.emplace_back(column.begin(), column.end());
  }
  // As before a serial run: what is written so far is on disk while the
  // runners work, however long they take.
  flush_main_output(ctx_);
  std::vector<bool> copied(batch.runs.size(), false);
  auto copy_run = [&](int k) {
    if (copied[k]) return;
    copied[k] = true;
    std::copy(simulated_[k].begin(), simulated_[k].end(), simvals.column(batch.runs[k]).begin());
    if (batch.on_run_done) batch.on_run_done(batch.runs[k]);
  };
  PLL_MAKE_RUNS(ctx_, dispatcher_, static_cast<int>(batch.runs.size()), values_,
                trim_right(batch.command), simulated_, {copy_run, &progress_});
  for (std::size_t k = 0; k < batch.runs.size(); ++k) copy_run(static_cast<int>(k));
}

}  // namespace kalvorin
