// Model runs made one after another in the program's own process.
#ifndef KALVORIN_DRIVER_SERIAL_RUNS_H_
#define KALVORIN_DRIVER_SERIAL_RUNS_H_

#include <string>

#include "base/run_context.h"
#include "driver/problem.h"
#include "driver/run_maker.h"
#include "model/model_run.h"
#include "progress/progress.h"

namespace kalvorin {

class SerialRuns final : public RunMaker {
 public:
  // DERIVATIVES_FILE: where the model writes its derivatives in a
  // model-calculated run (blank: none). Long runs keep PROGRESS moving while
  // they go on.
  SerialRuns(RunContext& ctx, Problem& problem, std::string derivatives_file,
             ProgressLine& progress);
  void make_runs(const RunBatch& batch, const RunColumns& parvals, RunColumns& simvals) override;

 private:
  RunContext& ctx_;
  ModelInterfaceTable& model_interface_;
  const ModelRunSetup setup_;
  ModelRunRequest request_;
  const std::string derivatives_file_;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_SERIAL_RUNS_H_
