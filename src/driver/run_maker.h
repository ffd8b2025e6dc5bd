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
// each column contiguous. A column may be placed in storage of its own
// (a row of the sensitivity matrix, where its quotients are then made in
// place), so that the table holds only the other columns.
class RunColumns {
 public:
  RunColumns(int rows, int columns) : rows_(static_cast<std::size_t>(rows)) {
    arrange(std::vector<double*>(static_cast<std::size_t>(columns), nullptr));
  }
  int rows() const { return static_cast<int>(rows_); }
  // The table then holds the columns of runs FIRST onwards: a job of more
  // runs than columns goes through them a window at a time.
  void set_first_column(int first) { first_ = first; }
  std::span<double> column(int n) { return {columns_[index(n)], rows_}; }
  std::span<const double> column(int n) const { return {columns_[index(n)], rows_}; }

  // The columns of the window: column FIRST + i at PLACED[i] (ROWS values
  // owned by the caller, kept alive while the table is used) or, when that
  // is null, in the table's own storage, which is sized for those columns
  // alone; earlier values are gone.
  void arrange(const std::vector<double*>& placed) {
    std::size_t own = 0;
    for (double* p : placed) own += p == nullptr ? 1 : 0;
    own_.assign(own * rows_, 0.0);
    own_.shrink_to_fit();
    columns_.assign(placed.begin(), placed.end());
    std::size_t next = 0;
    for (double*& p : columns_) {
      if (p == nullptr) p = own_.data() + rows_ * next++;
    }
  }

 private:
  std::size_t index(int n) const { return static_cast<std::size_t>(n - first_); }
  std::size_t rows_;
  int first_ = 1;
  std::vector<double> own_;
  std::vector<double*> columns_;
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
