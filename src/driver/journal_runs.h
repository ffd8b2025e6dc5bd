// Model runs recorded in the run journal and, when the run resumes, taken
// back from it.
#ifndef KALVORIN_DRIVER_JOURNAL_RUNS_H_
#define KALVORIN_DRIVER_JOURNAL_RUNS_H_

#include <string>

#include "base/run_context.h"
#include "driver/problem.h"
#include "driver/run_maker.h"
#include "journal/run_journal.h"

namespace kalvorin {

// The journal of a run: "{OUTNAME}.journal". With RESUME = YES a journal
// of the same problem is read first, and its runs are not made again.
class RunJournalKeeper {
 public:
  // MAIN_INPUT is the name of the main input file. Writes what it found to
  // the output file and the console when resuming.
  RunJournalKeeper(RunContext& ctx, const Problem& problem, const std::string& main_input);

  // The simulated values of a finished run with these parameter values.
  const std::vector<double>* find(std::span<const double> values);
  void record(const RunBatch& batch, int run, std::span<const double> values,
              std::span<const double> simulated);
  bool resuming() const { return resuming_; }
  const std::string& path() const { return path_; }

  // At the normal end of the run: the journal is no longer needed.
  void remove() { journal_.remove(); }

 private:
  void give_up();
  RunContext& ctx_;
  RunJournal journal_;
  std::string path_;
  bool resuming_ = false;
  bool warned_ = false;
  std::vector<double> key_;
};

class JournalRuns final : public RunMaker {
 public:
  JournalRuns(RunContext& ctx, RunMaker& inner, RunJournalKeeper& keeper)
      : ctx_(ctx), inner_(inner), keeper_(keeper) {}
  void make_runs(const RunBatch& batch, const RunColumns& parvals, RunColumns& simvals) override;

 private:
  RunContext& ctx_;
  RunMaker& inner_;
  RunJournalKeeper& keeper_;
  int taken_ = 0;  // runs of the current job taken from the journal
};

// The texts the fingerprint of PROBLEM is made of: the main input file
// without its OPTIONS block (which says nothing about the model's results,
// and which names RESUME itself), every other input file read, and the
// names and command lines.
std::vector<std::string> fingerprint_parts(RunContext& ctx, const Problem& problem,
                                           const std::string& main_input);

// TEXT, line by line, without the lines from one whose first two words are
// BEGIN OPTIONS to the next whose first two are END OPTIONS (any case), both
// included; every line kept ends in a newline.
std::string without_options_block(std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_JOURNAL_RUNS_H_
