// The answer to "make these runs": the parameter values of each run go in,
// the simulated values of each come out. The serial path, the parallel
// dispatcher and a journal of finished runs all give it, so the job logic
// does not care which one made a run.
#ifndef KALVORIN_DRIVER_RUN_MAKER_H_
#define KALVORIN_DRIVER_RUN_MAKER_H_

#include <string>
#include <vector>

namespace kalvorin {

// The runs of one batch of a job.
struct RunBatch {
  std::string job;        // FORWARD, FORWARD&SENS or SENSITIVITY
  int nruns = 0;          // runs of the whole job
  std::vector<int> runs;  // numbers (from 1) of the runs of this batch
  int icommand = 0;       // number (from 1) of the command chosen for the job
  std::string command;    // its text
};

class RunMaker {
 public:
  virtual ~RunMaker() = default;
  // For every run n of BATCH, fills SIMVALS[n-1] (NDEP values) from the
  // parameter values PARVALS[n-1] (NPAR values). Stops the program on a
  // failure it cannot recover from.
  virtual void make_runs(const RunBatch& batch, const std::vector<std::vector<double>>& parvals,
                         std::vector<std::vector<double>>& simvals) = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_RUN_MAKER_H_
