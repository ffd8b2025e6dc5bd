// Model runs made one after another in the program's own process.
#ifndef KALVORIN_DRIVER_SERIAL_RUNS_H_
#define KALVORIN_DRIVER_SERIAL_RUNS_H_

#include "driver/problem.h"
#include "driver/run_maker.h"
#include "model/model_run.h"
#include "progress/progress.h"

namespace kalvorin {

class SerialRuns final : public RunMaker {
 public:
  // Long runs keep PROGRESS moving while they go on.
  SerialRuns(Problem& problem, ProgressLine& progress);
  void make_runs(const RunBatch& batch, const RunColumns& parvals, RunColumns& simvals) override;

 private:
  ModelInterfaceTable& model_interface_;
  const ModelRunSetup setup_;
  ModelRunRequest request_;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_SERIAL_RUNS_H_
