// One batch of model runs on the runners: runs go to idle runners, results
// are collected, and runners that fail, stop, fall silent or announce
// themselves anew are dealt with as the batch goes on.
#include "parallel/run_dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "parallel/dispatcher.h"
#include "parallel/dispatcher_state.h"
#include "parallel/signal_files.h"
#include "parallel/signal_looks.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"
#include "progress/progress.h"

namespace kalvorin {
namespace {

// Dispatch passes without an active runner before the program gives up.
constexpr int kIdlePasses = 21;
// Loops that open a file make up to 12 tries; the deletion loops test attempt < 12 first, so they
// call PLL_DELETE_FILE at most 11 times and then go on with the file still there.
constexpr int kSignalAttempts = 12;
// Reads of a failure report that is still being written.
constexpr int kReportAttempts = 20;
// Results in a row that cannot be read before a runner is given up.
constexpr int kBadResultsAllowed = 3;
// The pause at the end of every cycle, whatever WAIT is.
constexpr double kCyclePause = 0.001;

// The states of one entry of run_status_. kPending and kResend are alike to next_run; kSent
// becomes kReadingResult while the answer is read, then kDone or kPending again. Only kDone counts
// towards the end of the batch.
enum RunState : int { kPending = 0, kResend = -1, kSent = 1, kReadingResult = 2, kDone = 3 };

std::string quoted_name(const RunnerRow& runner) {
  return "\"" + trim_right(runner.RUNNERNAME) + "\"";
}

// Two tables must agree: run_status_ is indexed by run number less one, while runner_run_ is
// indexed by runner and holds a run number from 1, or 0 for none. A method that takes a run from a
// runner has to settle both, or the run is never sent again and the batch does not end.
class Batch {
 public:
  // Keeps references to its arguments, so they have to outlive run(). The runner table must not
  // change size meanwhile, since runner_run_ is sized from it once.
  Batch(RunContext& ctx, DispatcherState& s, int nruns,
        const std::vector<std::vector<double>>& parameters,
        std::vector<std::vector<double>>& simulated, const std::function<void(int)>& on_result,
        ProgressLine* progress)
      : ctx_(ctx),
        s_(s),
        on_result_(on_result),
        progress_(progress),
        nruns_(nruns),
        parameters_(parameters),
        simulated_(simulated),
        run_status_(static_cast<std::size_t>(nruns), kPending),
        runner_run_(s_.runners.size(), 0),
        looks_(ctx_.env(), s_.runners) {
    // Both helpers are kept in the dispatcher state, so a later batch finds them and builds
    // nothing. Read-ahead is made only from kLargeResultValues values up; other code must test the
    // pointer before using it.
    const int nvalues = static_cast<int>(s_.run_setup.observation_names.size());
    if (!s_.result_team) s_.result_team = result_team(nvalues);
    if (!s_.read_ahead && nvalues >= kLargeResultValues) {
      s_.read_ahead = std::make_shared<ResultReadAhead>(s_.runners.size(), nvalues,
                                                        s_.result_team ? s_.result_team->size() : 1);
    }
  }

  // Each cycle sends before it collects, so a runner freed by result_phase gets its next run in
  // the following cycle. There is no return before every run is kDone; the other way out is a
  // UTL_STOP in one of the phases.
  void run() {
    for (;;) {
      dispatch_phase();
      result_phase();
      interrupt_check();
      // Counted afresh from the table each cycle, so a run finished by a second runner after a
      // resend still counts once.
      const int done = static_cast<int>(std::count(run_status_.begin(), run_status_.end(), kDone));
      if (done == nruns_) {
        if (ctx_.VERBOSE >= 3) ctx_.console.write_line(progress(nruns_));
        return;
      }
      // last_reported_ starts at 0, so no line is written until a first run is done; two runs
      // finishing in one cycle share one line.
      if (done != last_reported_) {
        last_reported_ = done;
        if (ctx_.VERBOSE >= 3) ctx_.console.write_line(progress(done));
      }
      UTL_SLEEP(ctx_, kCyclePause);
    }
  }

 private:
  std::string progress(int done) const {
    return " " + edit_I(done, 5) + " of " + edit_I(nruns_, 5) + " model runs completed.";
  }

  // The run of runner I goes back to the pending runs; a run that another
  // runner has finished meanwhile stays done.
  void release(std::size_t i) {
    // With run 4 on the runner, run_status_[3] becomes kResend unless it is kDone, and the runner
    // holds 0. A second call then changes nothing.
    const int run = runner_run_[i];
    if (run > 0 && run_status_[run - 1] != kDone) run_status_[run - 1] = kResend;
    runner_run_[i] = 0;
  }

  // A runner whose files cannot be inquired (its directory gone or closed
  // to us): inactive until it can be reached and announces itself again.
  void unreachable(std::size_t i) {
    RunnerRow& runner = s_.runners[i];
    // Either branch leaves a status that is not above zero, which dispatch_phase treats as waiting
    // for a new announcement. The message comes only on the way down from a positive status, so
    // repeated failed inquiries do not fill the console.
    if (runner.RUNNERSTATUS <= 0) {
      runner.RUNNERSTATUS = -1;
    } else {
      runner.RUNNERSTATUS = -runner.RUNNERSTATUS;
      if (ctx_.VERBOSE >= 3) {
        ctx_.console.write_line(" File inquiry on runner " + trim_right(runner.RUNNERNAME) +
                                " failed--runner is assumed inactive.");
      }
    }
    release(i);
  }

  // A runner that keeps answering with results that cannot be read would
  // be sent the same run for ever: after a few it gets no more runs.
  void bad_answer(std::size_t i, const std::string& problem) {
    RunnerRow& runner = s_.runners[i];
    // read_result sets the counter back to 0 when values are read, so only failures in a row add
    // up: the first two return here, the third makes 3 < 3 false and the runner is given up.
    if (++runner.bad_answers < kBadResultsAllowed) return;
    runner.RUNNERSTATUS = kStoppedError;
    // A status alone would not hold: dispatch_phase takes back a kStoppedError runner whose ready
    // file is present. This flag makes it skip the runner.
    runner.given_up = true;
    release(i);
    write_warning(ctx_, "runner " + quoted_name(runner) + " is given up after " +
                            std::to_string(runner.bad_answers) +
                            " results that could not be used; file \"" + runner.path(kResultFile) +
                            "\": " + problem + "; its runs go to other runners");
  }

  bool exists(const RunnerRow& runner, const char* file) const {
    return ctx_.env().file_exists(runner.path(file));
  }

  // The dispatch form tries to open the report once and leaves a failure to the next pass; the
  // result form tries up to 12 times with a WAIT pause after each miss. Status and run are settled
  // before the file is touched, so the run is free for others even when the report cannot be read.
  void failure_check(std::size_t i, bool dispatch_form) {
    if (!looks_.exists(i, kRunnerFailedFile)) return;
    RunnerRow& runner = s_.runners[i];
    const std::string path = runner.path(kRunnerFailedFile);
    runner.RUNNERSTATUS = kStoppedError;
    release(i);
    const int unit = signal_unit(ctx_);
    bool opened = false;
    for (int attempt = 1; attempt <= (dispatch_form ? 1 : kSignalAttempts) && !opened; ++attempt) {
      opened = ctx_.units.open(unit, path, FileStatus::kOld, FileAction::kRead) == 0;
      if (!opened && !dispatch_form) UTL_SLEEP(ctx_, ctx_.WAIT);
    }
    if (ctx_.VERBOSE >= 1) {
      ctx_.console.write_line(" Runner " + quoted_name(runner) +
                              " reports failure and needs to be restarted.");
      std::string line;
      // The report is read only after the open succeeded, and only at VERBOSE 1 or more; at 0 it
      // is deleted below unread.
      const bool read = opened && read_failure_report(ctx_, path, line, kReportAttempts);
      if (!read && opened && dispatch_form) {
        ctx_.console.write_line(" WARNING: Cannot read error message from file \"" + path + "\"");
      }
      if (read && !is_blank(line)) {
        ctx_.console.write_line("");
        ctx_.console.write_line(" Runner " + quoted_name(runner) + " reports the following error:");
        set_error_text(ctx_, line);
        UTL_PRINT_ERROR_TEXT(ctx_);
        ctx_.console.write_line(" ");
        // The text was set only for this printing. Left in place, it would still be there when a
        // later stop reports its own error.
        set_error_text(ctx_, "");
      }
    }
    // A report that could not be opened stays on disk, so a later check finds it and deals with
    // the runner again.
    if (opened) {
      for (int attempt = 1; attempt < kSignalAttempts && PLL_DELETE_FILE(ctx_, unit, path) != 0;
           ++attempt) {
        UTL_SLEEP(ctx_, ctx_.WAIT);
      }
    }
    ctx_.units.close(unit);
    // The old announcement has to go too: dispatch_phase would take it for a restarted runner and
    // send the failed one new work.
    const std::string ready = runner.path(kRunnerReadyFile);
    if (ctx_.env().file_exists(ready)) {
      for (int attempt = 1;
           attempt < kSignalAttempts && PLL_DELETE_FILE(ctx_, signal_unit(ctx_), ready) != 0;
           ++attempt) {
        UTL_SLEEP(ctx_, ctx_.WAIT);
      }
    }
  }

  // Works in two steps when the stop is seen during result collection: that form frees the run and
  // sets -1, and the dispatch form later records kTerminated and deletes the file.
  void termination_check(std::size_t i, bool dispatch_form) {
    if (!looks_.exists(i, kRunnerStoppedFile)) return;
    RunnerRow& runner = s_.runners[i];
    const std::string path = runner.path(kRunnerStoppedFile);
    // Has to come before release, which clears the run number printed here. For the same reason
    // the second look at the same stop file prints nothing.
    if (runner_run_[i] > 0 && ctx_.VERBOSE >= 2) {
      ctx_.console.write_line("");
      ctx_.console.write_line(" Runner " + quoted_name(runner) +
                              " has been terminated at run number " +
                              std::to_string(runner_run_[i]));
      ctx_.console.write_line(" and needs to be restarted.");
      ctx_.console.write_line("");
    }
    release(i);
    if (!dispatch_form) {
      // Left in place: the next dispatch phase finds it and records the stop.
      runner.RUNNERSTATUS = -1;
      return;
    }
    runner.RUNNERSTATUS = kTerminated;
    for (int attempt = 1;
         attempt < kSignalAttempts && PLL_DELETE_FILE(ctx_, signal_unit(ctx_), path) != 0;
         ++attempt) {
      UTL_SLEEP(ctx_, ctx_.WAIT);
    }
  }

  // Scans from run 1, so a run handed back goes out before later ones that were never sent: with
  // run 1 kResend, run 2 kSent and run 3 kPending the answer is 1. Returns 0 when nothing waits.
  int next_run() const {
    for (int run = 1; run <= nruns_; ++run) {
      if (run_status_[run - 1] == kPending || run_status_[run - 1] == kResend) return run;
    }
    return 0;
  }

  // Gives runner I (idle) the lowest pending run; true when one was sent.
  bool send_run(std::size_t i) {
    RunnerRow& runner = s_.runners[i];
    const int run = next_run();
    if (run == 0) return false;
    const int number = static_cast<int>(i + 1);
    // An old result must be gone before the assignment is written, or result_phase would find it
    // and take it for the answer to this run.
    if (!PLL_CLEAR_RUNDEP(ctx_, s_, number)) {
      // Tells a lost directory from a file that will not go away: the first makes the runner
      // inactive until it announces itself, the second counts as a bad answer.
      if (ctx_.env().inquire(runner.path(kResultFile)) == FileInquiry::kFailed) {
        unreachable(i);
      } else {
        bad_answer(i, "an old result there cannot be removed");
      }
      return false;
    }
    int ifail = 0;
    PLL_WRITE_DISPAR(ctx_, s_, ifail, run, number, nruns_, parameters_[run - 1]);
    if (ifail != 0) {
      ctx_.console.write_line(" in PLL_MAKE_RUNS, PLL_WRITE_DISPAR reports failure on runner " +
                              trim_right(runner.RUNNERNAME));
      // The run was not yet marked as sent, so it is still pending and another runner can take it.
      // The negative status keeps this runner out until its ready file is seen again.
      runner.RUNNERSTATUS = -2;
      return false;
    }
    runner.RUNSTART = ctx_.env().wall_clock();
    // Elapsed times are measured from this monotonic reading, so a change of the system clock does
    // not make a run look overdue.
    runner.run_sent_at = ctx_.env().monotonic_seconds();
    // Marked only after the assignment is written; the run state, the runner status and
    // runner_run_ change together, because result_phase looks only at kRunning runners and
    // read_result needs their run number.
    run_status_[run - 1] = kSent;
    runner.RUNNERSTATUS = kRunning;
    runner_run_[i] = run;
    if (s_.read_ahead) s_.read_ahead->expect(i, runner.path(kResultFile));
    show_runners();
    UTL_SLEEP(ctx_, ctx_.WAIT);
    return true;
  }

  // The runners busy and idle, for the progress line.
  void show_runners() const {
    int busy = 0, idle = 0;
    for (const RunnerRow& runner : s_.runners) {
      // Runners that are overdue, stopped or just announced count as neither busy nor idle, so the
      // two numbers may add up to less than the table.
      if (runner.RUNNERSTATUS == kRunning || runner.RUNNERSTATUS == kReading) ++busy;
      if (runner.RUNNERSTATUS == kIdle) ++idle;
    }
    if (progress_ != nullptr) progress_->runners(busy, idle);
  }

  // Sends at most as many runs as were pending on entry; runs freed by the checks inside raise no
  // limit and may wait for the next cycle. It repeats only while no runner is active, and returns
  // at once when nothing is pending.
  void dispatch_phase() {
    const int pending = static_cast<int>(std::count_if(
        run_status_.begin(), run_status_.end(), [](int st) { return st == kPending || st == kResend; }));
    if (pending == 0) return;
    int sent = 0;
    for (int paused = 0;; ++paused) {
      int active = 0;
      looks_.refresh();
      for (std::size_t i = 0; i < s_.runners.size() && sent < pending; ++i) {
        // Both checks come before the status is read, so a runner that has just failed or stopped
        // is not sent a run on its old status.
        failure_check(i, true);
        termination_check(i, true);
        RunnerRow& runner = s_.runners[i];
        const int status = runner.RUNNERSTATUS;
        if (status == kIdle) {
          // Counted even when send_run returns false, so the phase ends here and the next cycle
          // tries again.
          ++active;
          if (send_run(i)) ++sent;
        } else if (status == kRunning || status == kReading) {
          ++active;
        } else if (status <= 0 || status == kTerminated || status == kStoppedError ||
                   status == kOverdue) {
          if (runner.given_up) continue;
          const FileInquiry ready = looks_.inquire(i, kRunnerReadyFile);
          if (ready == FileInquiry::kFailed) unreachable(i);
          if (ready != FileInquiry::kPresent) continue;
          // The runner only gets the model description in this pass. A run can follow in a later
          // dispatch phase, once its status is kIdle.
          runner.RUNNERSTATUS = kAnnounced;
          runner.OVERDUECOUNT = 0;
          ++active;
          if (ctx_.VERBOSE >= 3)
            ctx_.console.write_line(" Runner " + quoted_name(runner) + " is active");
          PLL_WRITE_DISPATCH(ctx_, s_, static_cast<int>(i + 1));
        }
      }
      if (active > 0) return;
      // The count starts at 0, so the program stops on the 22nd pass without an active runner,
      // after 21 WAIT pauses; a longer WAIT gives runners more time to announce themselves.
      if (paused >= kIdlePasses) {
        ctx_.console.write_line(" Warning: WAIT time may be too small");
        ctx_.console.write_line(" No runners active -- Stopping");
        PLL_STOP_RUNNERS(ctx_, s_);
        UTL_STOP(ctx_);
      }
      UTL_SLEEP(ctx_, ctx_.WAIT);
    }
  }

  // A slow run raises the expectation at once, a fast one lowers it by a third of the difference:
  // from 6 s, a 9 s run gives 9 and a 3 s run gives (12 + 3) / 3 = 5. One short run thus does not
  // pull the overdue limit down sharply.
  void adapt_runtime(RunnerRow& runner) {
    const double elapsed = UTL_ELAPSEDSECONDS(ctx_, runner.run_sent_at);
    const double expected = runner.RUNTIME;
    const char* why = nullptr;
    if (elapsed < expected) {
      runner.RUNTIME = (2.0 * expected + elapsed) / 3.0;
      why = " because elapsed time < expected runtime.";
    } else if (elapsed > expected) {
      runner.RUNTIME = elapsed;
      why = " because elapsed time > expected runtime.";
    }
    if (why != nullptr && ctx_.VERBOSE == 5) {
      ctx_.console.write_line(" Runtime for runner " + quoted_name(runner) + " changed to " +
                              edit_G(runner.RUNTIME, 12, 5));
      ctx_.console.write_line(why);
    }
  }

  void overdue_check(std::size_t i) {
    RunnerRow& runner = s_.runners[i];
    const double elapsed = UTL_ELAPSEDSECONDS(ctx_, runner.run_sent_at);
    // With RUNTIME 5 and factor 3 the limit is 15 s; a run at exactly 15 s is not yet overdue.
    if (!(elapsed > runner.RUNTIME * s_.TIMEOUTFACTOR)) return;
    const int run = runner_run_[i];
    const std::string overdue =
        " Runner " + quoted_name(runner) + " is overdue for run number " + std::to_string(run);
    ctx_.console.write_line("");
    ctx_.console.write_line(overdue);
    if (ctx_.VERBOSE >= 3) {
      ctx_.console.write_line(" Expected run time = " + edit_G(runner.RUNTIME, 9, 3) +
                              " seconds; elapsed time = " + edit_G(elapsed, 9, 3) + " seconds.");
    }
    ctx_.console.write_line("");
    // The run is offered to others at once, though this runner may still be working on it.
    // result_phase skips runners that are not kRunning, so a late answer is not collected.
    if (run > 0 && run_status_[run - 1] != kDone) run_status_[run - 1] = kResend;
    if (runner.OVERDUECOUNT >= 3) {
      ctx_.console.write_line("");
      ctx_.console.write_line(overdue);
      ctx_.console.write_line(" and needs to be restarted.");
      ctx_.console.write_line("");
      runner.RUNNERSTATUS = -1;
      runner_run_[i] = 0;
      return;
    }
    // Stretches the limit for the next run as well: 5 s becomes 7.5 s, and with factor 3 the limit
    // moves from 15 s to 22.5 s.
    runner.RUNTIME *= 1.5;
    if (ctx_.VERBOSE >= 4) {
      ctx_.console.write_line(" Increasing expected runtime for runner " + quoted_name(runner) +
                              " to " + edit_G(runner.RUNTIME, 10, 3) + " seconds.");
    }
    ++runner.OVERDUECOUNT;
    runner.RUNNERSTATUS = kOverdue;
  }

  // Needs a run on the runner, since run - 1 indexes the tables; result_phase keeps to this by
  // calling it only for kRunning runners. Values go straight into the caller's row for the run.
  void read_result(std::size_t i) {
    RunnerRow& runner = s_.runners[i];
    const int run = runner_run_[i];
    runner.RUNNERSTATUS = kReading;
    run_status_[run - 1] = kReadingResult;
    const int nextract = static_cast<int>(s_.run_setup.observation_names.size());
    std::string problem;
    const int ierr = PLL_READ_RUNDEP(ctx_, s_, run, static_cast<int>(i + 1), nextract,
                                     simulated_[run - 1], &problem);
    // In both cases the values are in, so the callback gets them now, with the index from 0,
    // before the run is marked kDone.
    if (ierr == 0 || ierr == 3) {
      runner.bad_answers = 0;
      if (on_result_) on_result_(run - 1);
    }
    switch (ierr) {
      case 0:
        if (ctx_.VERBOSE >= 3) {
          ctx_.console.write_line(
              " Runner " + trim_right(runner.RUNNERNAME) +
              " has successfully completed run number " + edit_I(run, 5) + " in " +
              edit_F(UTL_ELAPSEDSECONDS(ctx_, runner.run_sent_at) / 60.0, 8, 2) + " min.");
        }
        run_status_[run - 1] = kDone;
        runner.RUNNERSTATUS = kIdle;
        runner_run_[i] = 0;
        adapt_runtime(runner);
        if (progress_ != nullptr) progress_->run_finished();
        show_runners();
        break;
      case 1:
        // The negative status means the runner must be seen with a ready file again before it gets
        // work, unlike case 2, which makes it idle at once.
        runner.RUNNERSTATUS = -std::abs(runner.RUNNERSTATUS);
        runner_run_[i] = 0;
        run_status_[run - 1] = kPending;
        bad_answer(i, problem);
        break;
      case 2:
        runner.RUNNERSTATUS = kIdle;
        runner_run_[i] = 0;
        run_status_[run - 1] = kPending;
        // Comes last because the third bad answer replaces the status set above with
        // kStoppedError. The run is already off the runner, so the release inside changes nothing.
        bad_answer(i, problem);
        break;
      case 3:
        ctx_.console.write_line(" Dependent values were read from " +
                                trim_right(runner.RUNNERNAME) +
                                " but file vrundep.rdy could not be deleted.");
        runner_run_[i] = 0;
        // The run counts as done, but the runner waits for its announcement to be seen; send_run
        // then tries again to remove the leftover result before any new assignment.
        runner.RUNNERSTATUS = -4;
        run_status_[run - 1] = kDone;
        adapt_runtime(runner);
        if (progress_ != nullptr) progress_->run_finished();
        show_runners();
        break;
      default:
        ctx_.console.write_line(" In PLL_MAKE_RUNS, unexpected value of IERR: " +
                                std::to_string(ierr));
        ctx_.console.write_line(" Failed to read dependent values from \"vrundep.rdy\" file");
        ctx_.console.write_line(" for run number " + std::to_string(run) + " and runner number " +
                                std::to_string(i + 1));
        PLL_STOP_RUNNERS(ctx_, s_);
        UTL_STOP(ctx_);
    }
  }

  void result_phase() {
    if (std::find(run_status_.begin(), run_status_.end(), kSent) == run_status_.end()) return;
    looks_.refresh();
    for (std::size_t i = 0; i < s_.runners.size(); ++i) {
      if (s_.runners[i].RUNNERSTATUS != kRunning) continue;
      const FileInquiry result = looks_.inquire(i, kResultFile);
      // A result is looked for before lateness, stop or failure, so a runner that finished its run
      // and then stopped still has that run counted.
      if (result == FileInquiry::kPresent) {
        read_result(i);
        continue;
      }
      if (result == FileInquiry::kFailed) {
        unreachable(i);
        continue;
      }
      // All three checks run, and the last one to act sets the status. With both a stop and a
      // failure file the runner leaves here as kStoppedError, and the stop file still there makes
      // a later dispatch phase record kTerminated.
      overdue_check(i);
      termination_check(i, false);
      failure_check(i, false);
    }
  }

  void interrupt_check() {
    if (!ctx_.env().file_exists(kInterruptFile)) return;
    ctx_.console.write_line(
        " File vparallel.interrupt found -- OK to interrupt main program (Y or N)?");
    std::string answer;
    // The batch stands still until the user answers, while the runners' elapsed time goes on, so a
    // long wait can make runs overdue.
    ctx_.console.read_line(answer);
    const int unit = signal_unit(ctx_);
    for (int attempt = 1; attempt <= kSignalAttempts; ++attempt) {
      if (ctx_.units.open(unit, kInterruptFile, FileStatus::kOld, FileAction::kRead) == 0) break;
      UTL_SLEEP(ctx_, ctx_.WAIT);
    }
    // The file is deleted whatever the answer, otherwise the question would come back every cycle.
    for (int attempt = 1;
         attempt < kSignalAttempts && PLL_DELETE_FILE(ctx_, unit, kInterruptFile) != 0; ++attempt) {
      UTL_SLEEP(ctx_, ctx_.WAIT);
    }
    // Leading blanks are dropped, so " yes" counts as yes; an empty answer gives an empty string
    // and the batch goes on.
    const std::string first = trim(answer).substr(0, 1);
    if (first == "Y" || first == "y") {
      PLL_STOP_RUNNERS(ctx_, s_);
      UTL_STOP(ctx_);
    }
  }

  RunContext& ctx_;
  DispatcherState& s_;
  const std::function<void(int)>& on_result_;
  ProgressLine* progress_;
  const int nruns_;
  const std::vector<std::vector<double>>& parameters_;
  std::vector<std::vector<double>>& simulated_;
  std::vector<int> run_status_;
  std::vector<int> runner_run_;
  // Declared after ctx_ and s_, whose values its initialiser uses; members are set up in the order
  // of declaration. Both phases refresh it before a pass over the runners.
  SignalLooks looks_;
  int last_reported_ = 0;
};

}  // namespace

void PLL_MAKE_RUNS(RunContext& ctx, DispatcherState& s, int nruns,
                   const std::vector<std::vector<double>>& parameter_values,
                   const std::string& command, std::vector<std::vector<double>>& simulated_values,
                   const BatchWatch& watch) {
  if (!s.PARALLEL) return;
  // Every run needs its own row of parameters, since send_run indexes them by run number without a
  // further check.
  if (nruns < 1 || static_cast<int>(parameter_values.size()) < nruns) {
    UTL_PROGRAMMER_ERROR(ctx, "PLL_MAKE_RUNS");
  }
  // Kept in the dispatcher state, which is how a later batch with a blank command runs the same
  // one. Text beyond kSignalLineLength characters is cut off.
  if (!is_blank(command)) s.run_command = trim_right(command.substr(0, kSignalLineLength));
  if (is_blank(s.run_command)) {
    set_error_text(ctx, "Error in PLL_MAKE_RUNS -- No command to execute");
    PLL_STOP_RUNNERS(ctx, s);
    UTL_STOP(ctx);
  }
  if (ctx.VERBOSE >= 1) {
    ctx.console.write_line(" Making " + edit_I(nruns, 5) + " runs of command \"" +
                           trim_right(s.run_command) + "\" on runners...");
  }
  // Must happen before the batch starts, as results are written to rows by index. A larger table
  // keeps its extra rows.
  if (static_cast<int>(simulated_values.size()) < nruns) {
    simulated_values.resize(static_cast<std::size_t>(nruns));
  }
  Batch(ctx, s, nruns, parameter_values, simulated_values, watch.on_result, watch.progress).run();
}

}  // namespace kalvorin
