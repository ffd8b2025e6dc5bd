// The runner program's main sequence: announce, take the model
// description, then make runs until a stop signal, a reset or a new
// dispatcher.
#include <memory>
#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "parallel/runner.h"
#include "parallel/signal_files.h"
#include "platform/dir_watcher.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

const char* const kBanner = " kalvorin-runner: makes model runs for KALVORIN";

// Makes the runs the dispatcher sends until "vdispatch.fin" or a new
// "vdispatch.rdy" appears, or the announcement is cleared away; announcing
// again handles all three.
void serve_runs(RunContext& ctx, RunnerState& r) {
  // The pause between polls ends as soon as something is made in the
  // directory, so that a run sent is taken at once.
  std::unique_ptr<DirWatcher> watcher = ctx.env().dir_watcher();
  if (watcher != nullptr && !watcher->add(".")) watcher.reset();
  for (;;) {
    if (ctx.env().file_exists(kAssignmentFile)) {
      int ifail = 0;
      PLL_READ_DISPAR(ctx, r, ifail, r.counts.NPT);
      if (ifail == 0) {
        const RunAssignment run = r.assignment;
        std::vector<double> values = run.RUNVALUES;
        PLL_RUNNER_INPUT(ctx, r, values);
        std::string text;
        if (!PLL_RUNNER_TRYCOMMAND(ctx, r, run.RUNNUMBER, run.RUNCOUNT, text))
          PLL_RUNNER_STOP(ctx, r, true);
        std::vector<double> simulated;
        PLL_RUNNER_EXTRACT(ctx, r, simulated);
        PLL_WRITE_RUNDEP(ctx, r, run.RUNNUMBER, simulated);
      }
      continue;
    }
    if (ctx.env().file_exists(kStopSignalFile) || ctx.env().file_exists(kDescriptionFile)) return;
    // A dispatcher that starts while this one serves (its predecessor was
    // killed) clears the old announcements: announce again so that it finds
    // this runner and sends its own description.
    if (!ctx.env().file_exists(kRunnerReadyFile)) return;
    pause_until_change(ctx, watcher.get(), ctx.WAIT);
  }
}

}  // namespace

void remove_stale_signal_files(RunContext& ctx) {
  for (const char* name :
       {kRunnerReadyFile, kDescriptionFile, kAssignmentFile, kResultFile, kResultTempFile,
        kRunnerStoppedFile, kRunnerFailedFile, kFailureTempFile, kStopSignalFile}) {
    if (ctx.env().file_exists(name)) PLL_DELETE_FILE(ctx, signal_unit(ctx), name);
  }
}

void runner_main_sequence(RunContext& ctx, RunnerState& r) {
  remove_stale_signal_files(ctx);
  bool first = true;
  for (;;) {
    bool restart = false;
    ModelInterfaceCounts counts;
    const int unit = signal_unit(ctx);
    PLL_INI_RUNNER_DIM(ctx, r, unit, restart, counts, first ? kBanner : "");
    first = false;
    if (restart) {
      // After a reset the signal has done its work; the runner waits for the
      // next dispatcher.
      if (ctx.env().file_exists(kStopSignalFile)) {
        PLL_DELETE_FILE(ctx, signal_unit(ctx), kStopSignalFile);
      } else {
        UTL_SLEEP(ctx, ctx.WAIT);
      }
      continue;
    }
    PLL_INI_RUNNER_ARRAYS(ctx, r, unit, counts);
    // "vrunner.rdy" stays: a dispatcher that gave this runner up (its run was
    // overdue) finds it there and sends the description again.
    PLL_DELETE_FILE(ctx, unit, kDescriptionFile);
    serve_runs(ctx, r);
  }
}

}  // namespace kalvorin
