// The answer to "make these runs": the parameter values of each run go in,
// the simulated values of each come out. The serial path, the parallel
// dispatcher and a journal of finished runs all give it, so the job logic
// does not care which one made a run.
#ifndef KALVORIN_DRIVER_RUN_MAKER_H_
#define KALVORIN_DRIVER_RUN_MAKER_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kalvorin {

// A table of values with one column per run (run n at column n, from 1),
// each column contiguous.
class RunColumns {
 public:
  RunColumns(int rows, int columns)
      : rows_(static_cast<std::size_t>(rows)),
        values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0) {}
  int rows() const { return static_cast<int>(rows_); }
  std::span<double> column(int n) { return {values_.data() + offset(n), rows_}; }
  std::span<const double> column(int n) const { return {values_.data() + offset(n), rows_}; }
  std::span<const double> all() const { return values_; }

 private:
  std::size_t offset(int n) const { return static_cast<std::size_t>(n - 1) * rows_; }
  std::size_t rows_;
  std::vector<double> values_;
};

// The runs of one batch of a job.
struct RunBatch {
  std::string job;        // FORWARD, FORWARD&SENS or SENSITIVITY
  int nruns = 0;          // runs of the whole job
  std::vector<int> runs;  // numbers (from 1) of the runs of this batch
  // For each run of RUNS, the name of the parameter it perturbs; blank for a
  // run of the base values. Only for messages.
  std::vector<std::string> perturbed;
  int icommand = 0;       // number (from 1) of the command chosen for the job
  std::string command;    // its text
  // The model writes derivatives that are read after the run, so the run
  // must really be made.
  bool model_derivatives = false;
  // Called, when set, with the number of a run as soon as its column of
  // simulated values is filled, by a maker that finishes runs one by one
  // while the batch goes on.
  std::function<void(int)> on_run_done;
};

class RunMaker {
 public:
  virtual ~RunMaker() = default;
  // For every run n of BATCH, fills column n of SIMVALS (NDEP values) from
  // column n of PARVALS (NPAR parameter values). Stops the program on a
  // failure it cannot recover from.
  virtual void make_runs(const RunBatch& batch, const RunColumns& parvals,
                         RunColumns& simvals) = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_RUN_MAKER_H_
