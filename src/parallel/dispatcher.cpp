// Configuration of parallel runs, the search for runners at start-up, the
// delivery of the model description and the stopping of the runners.
#include "parallel/dispatcher.h"

#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "parallel/dispatcher_state.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/file_checks.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Passes of the start-up search, one second apart, after the first looks
// (at most kQuickLooks, a pause of WAIT apart, within kQuickSearchSeconds).
constexpr int kSearchPasses = 21;
// Whichever bound is met first ends the quick phase. With WAIT at 0.001 the 49 pauses between 50
// looks add up to about 0.049 s; with WAIT at 0.02 the time bound ends it after about three
// pauses.
constexpr int kQuickLooks = 50;
constexpr double kQuickSearchSeconds = 0.05;
// Passes while waiting for the runners to stop.
constexpr int kStopPasses = 100;
// Attempts on a "vdispatch.rdy" that will not open while stopping.
constexpr int kStuckFileAttempts = 100;

// Either slash counts on every platform, and trailing blanks are ignored: "/runs/a/  " passes,
// "/runs/a" and a wholly blank name do not.
bool ends_in_slash(const std::string& directory) {
  const std::string dir = trim_right(directory);
  return !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
}

void stop_on_list_errors(RunContext& ctx, int nerr) {
  if (nerr > 0) UTL_STOP(ctx);
}

// Fills S from the two blocks, so read_parallel_input must have stored their heads in S first. The
// rows of the runner table are made anew, one for each entry of the runners block.
void read_configuration(RunContext& ctx, DispatcherState& s, int iout) {
  const int nrunners = list_count(s.runners_block);
  s.runners.assign(static_cast<std::size_t>(nrunners), RunnerRow{});
  if (nrunners > 0) {
    // The list filters deliver one column at a time, so each column gets its own array and the
    // loop below joins them by index. A run time starts out as 10 s before its column is read.
    std::vector<std::string> names(nrunners), dirs(nrunners);
    std::vector<double> runtimes(nrunners, 10.0);
    UTL_FILTERLIST_C(ctx, s.runners_block,
                     {.keyitem = "RUNNERNAME", .ndim = nrunners, .length = kRunnerNameLength},
                     names);
    UTL_FILTERLIST_C(ctx, s.runners_block,
                     {.keyitem = "RUNNERDIR", .ndim = nrunners, .length = kSignalLineLength}, dirs);
    const int nerr =
        UTL_FILTERLIST_D(ctx, s.runners_block, iout, {"RUNTIME", nrunners}, runtimes).nerr;
    stop_on_list_errors(ctx, nerr);
    for (int i = 0; i < nrunners; ++i) {
      s.runners[i].RUNNERNAME = names[i];
      s.runners[i].RUNNERDIR = dirs[i];
      s.runners[i].RUNTIME = runtimes[i];
    }
  }
  // PLL_CLN has just set WAIT to 0.001. It sits in the context, not in S, because the pauses and
  // retries throughout this code use it; WAITRUNNERS is a separate value that is sent to the
  // runners.
  UTL_FILTER_D(ctx, s.control_block, iout, "WAIT", ctx.WAIT);
  UTL_FILTER_D(ctx, s.control_block, iout, "WAITRUNNERS", s.WAITRUNNERS);
  UTL_FILTER_C(ctx, s.control_block, iout, "RUNRECORD", s.RUNRECORD);
  UTL_FILTER_I(ctx, s.control_block, iout, "VERBOSERUNNER", s.VERBOSERUNNER);
  UTL_FILTER_L(ctx, s.control_block, iout, "AUTOSTOPRUNNERS", s.AUTOSTOPRUNNERS);
  UTL_FILTER_C(ctx, s.control_block, iout, "OSDISPATCHER", s.OSDISPATCHER, 1, 20);
  UTL_FILTER_C(ctx, s.control_block, iout, "OPERATINGSYSTEM", s.OPERATINGSYSTEM, 1,
               20);
  UTL_FILTER_D(ctx, s.control_block, iout, "TIMEOUTFACTOR", s.TIMEOUTFACTOR);
}

// Settles the name of the system and from it the rename command that PLL_WRITE_DISPATCH puts into
// each description, so it has to run before any description is written.
void select_operating_system(RunContext& ctx, DispatcherState& s, int iout) {
  // OPERATINGSYSTEM wins when both names are given. The name is compared in upper case, so "linux"
  // becomes "LINUX" and selects "mv".
  if (!is_blank(s.OPERATINGSYSTEM)) s.OSDISPATCHER = s.OPERATINGSYSTEM;
  s.OSDISPATCHER = to_upper(trim_right(s.OSDISPATCHER));
  if (ctx.VERBOSE > 2) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, "");
    write_line(ctx, iout, " PARALLEL PROCESSING option is enabled.");
    write_line(ctx, iout,
               " Operating system under which dispatcher program runs: " + s.OSDISPATCHER);
    write_line(ctx, iout,
               " Number of runners = " + edit_I(static_cast<long long>(s.runners.size()), 4));
  }
  // Stays false for a name that is not recognized, so such a name ends up with "ren" like WINDOWS
  // and DOS; the warning depends on VERBOSE, the choice does not.
  bool unix_like = false;
  if (s.OSDISPATCHER == "UNIX" || s.OSDISPATCHER == "LINUX") {
    unix_like = true;
  } else if (s.OSDISPATCHER != "WINDOWS" && s.OSDISPATCHER != "DOS" && ctx.VERBOSE > 0) {
    write_line(ctx, iout, " WARNING: Unrecognized operating system: \"" + s.OSDISPATCHER + "\"");
    write_line(ctx, iout, " OPERATINGSYSTEM defaults to: \"WINDOWS\"");
  }
  s.RENAMECMD = fit(unix_like ? "mv" : "ren", 6);
}

// Deletes RUNNER's FILE when it is there, with the usual retries.
int delete_if_present(RunContext& ctx, const RunnerRow& runner, const char* file) {
  // An absent file gives 0, the same as a successful deletion, so a caller need only ask whether
  // the file may still be in the way.
  const std::string path = runner.path(file);
  if (!ctx.env().file_exists(path)) return 0;
  return PLL_DELETE_FILE(ctx, signal_unit(ctx), path);
}

// False, with the message on IOUT, when RUNNER's directory lacks its final
// slash, which would put the signal files beside it.
bool directory_ends_in_slash(RunContext& ctx, int iout, const RunnerRow& runner) {
  if (ends_in_slash(runner.RUNNERDIR)) return true;
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " ERROR: The following directory name does not end in a back slash or forward "
             "slash:");
  write_line(ctx, iout, " " + trim_right(runner.RUNNERDIR));
  return false;
}

// Must run before find_runners: an announcement left by an earlier job would otherwise be taken
// for a live runner.
void echo_runners_and_clear_old_files(RunContext& ctx, DispatcherState& s, int iout) {
  for (std::size_t i = 0; i < s.runners.size(); ++i) {
    const RunnerRow& runner = s.runners[i];
    if (ctx.VERBOSE > 2) {
      write_line(ctx, iout, "");
      write_line(ctx, iout,
                 " Runner number " + edit_I(static_cast<long long>(i + 1), 4) +
                     ":  Name = " + trim_right(runner.RUNNERNAME));
      write_line(ctx, iout, " Directory = " + trim_right(runner.RUNNERDIR));
      write_line(ctx, iout, " Estimated runtime = " + edit_G(runner.RUNTIME, 11, 4) + " seconds");
    }
    // Checked before any file of this runner is touched, since its signal paths are built from the
    // directory name. The runners whose directories do end in a slash are told to stop before the
    // program ends.
    if (!directory_ends_in_slash(ctx, iout, runner)) {
      PLL_STOP_RUNNERS(ctx, s);
      UTL_STOP(ctx);
    }
    if (writable_by_others(trim_right(runner.RUNNERDIR))) {
      write_warning(ctx,
                    "runner directory \"" + trim_right(runner.RUNNERDIR) +
                        "\" can be written by group or others, who can then make its runner run "
                        "commands; make it the owner's alone (chmod go-w)");
    }
    // From here on, a ready file in this directory was written after the clearing. The results of
    // these deletions are not examined, so a file that resists does not end the start-up.
    delete_if_present(ctx, runner, kRunnerReadyFile);
    delete_if_present(ctx, runner, kDescriptionFile);
    // Stop and failure reports of an earlier job would pass for this job's
    // at the first pass and lose the runner.
    delete_if_present(ctx, runner, kRunnerStoppedFile);
    delete_if_present(ctx, runner, kRunnerFailedFile);
  }
  if (ctx.VERBOSE > 2) write_line(ctx, iout, " ");
}

// Where the runners are looked for, for the one line that says so.
std::string runner_directories(const DispatcherState& s) {
  std::string dirs;
  for (const RunnerRow& runner : s.runners) {
    dirs += (dirs.empty() ? "\"" : ", \"") + trim_right(runner.RUNNERDIR) + "\"";
  }
  return dirs;
}

// One look into every directory not heard from yet; the runners found.
int look_for_runners(RunContext& ctx, DispatcherState& s) {
  // Counts only the runners found by this look. A runner that is found leaves kNonresponsive and
  // is skipped next time, so find_runners can add up the counts of its looks without counting one
  // twice.
  int active = 0;
  for (RunnerRow& runner : s.runners) {
    if (runner.RUNNERSTATUS != kNonresponsive) continue;
    const std::string path = runner.path(kRunnerReadyFile);
    if (!ctx.env().file_exists(path)) continue;
    const std::string name = trim_right(runner.RUNNERNAME);
    // Deleting the ready file takes up the announcement. When the deletion fails the runner is not
    // counted, and its status of -1 lies below the range that wait_for_runners_to_stop waits for,
    // so it cannot hold up the stop either.
    if (PLL_DELETE_FILE(ctx, signal_unit(ctx), path) != 0) {
      ctx.console.write_line(" File vrunner.rdy exists on runner " + name +
                             " but access to the file is prevented.");
      ctx.console.write_line(" Runner " + name + " is assumed to be inactive.");
      runner.RUNNERSTATUS = -1;
      continue;
    }
    // PLL_INI_DISPATCHER sends a description to the runners that have this status when the search
    // is over.
    runner.RUNNERSTATUS = kAnnounced;
    runner.OVERDUECOUNT = 0;
    ++active;
    if (ctx.VERBOSE > 2) ctx.console.write_line(" Runner \"" + name + "\" is active");
  }
  return active;
}

bool every_runner_heard_from(const DispatcherState& s) {
  for (const RunnerRow& runner : s.runners) {
    if (runner.RUNNERSTATUS == kNonresponsive) return false;
  }
  return true;
}

// Returns how many runners announced themselves, having set their status on the way; zero is left
// to the caller to handle.
int find_runners(RunContext& ctx, DispatcherState& s) {
  write_warning(ctx, "waiting up to " + std::to_string(kSearchPasses) +
                         " s for runners to announce themselves in " + runner_directories(s));
  // Runners started before the program announce themselves again within one
  // of their own short pauses once their old announcements are cleared: the
  // first looks come at once, a pause of WAIT apart. When every runner has
  // answered them there is nobody left to wait for; otherwise the search
  // goes on a second apart, its first pass a second after the start as
  // ever, so that runners started together with the program are all found.
  int active = look_for_runners(ctx, s);
  // The clock starts after the first look, so a slow look into many directories does not use up
  // the time of the quick phase.
  const double quick_until = ctx.env().monotonic_seconds() + kQuickSearchSeconds;
  for (int look = 1; !every_runner_heard_from(s) && look < kQuickLooks &&
                     ctx.env().monotonic_seconds() < quick_until;
       ++look) {
    UTL_SLEEP(ctx, ctx.WAIT);
    active += look_for_runners(ctx, s);
  }
  const bool all_found = every_runner_heard_from(s);
  // With no runner found this goes on for up to 21 passes and ends after the first that finds one.
  // With two of three found it makes a single pass, then returns even if the third stays silent.
  // With all three found it makes none.
  for (int pass = 0; pass < kSearchPasses && (active == 0 || (pass == 0 && !all_found)); ++pass) {
    UTL_SLEEP(ctx, 1.0);
    active += look_for_runners(ctx, s);
  }
  return active;
}

// Deletes the "vdispatch.rdy" of a stopping runner once it opens; a file
// that never opens is left after a bounded number of attempts.
void remove_description(RunContext& ctx, const RunnerRow& runner) {
  // Being able to open the file is the test that it can be taken away. The loop also ends by
  // itself when the file disappears between attempts. With WAIT at 0.001, 100 attempts have 99
  // pauses, about 0.1 s.
  const std::string path = runner.path(kDescriptionFile);
  for (int attempt = 1; ctx.env().file_exists(path); ++attempt) {
    const int unit = signal_unit(ctx);
    if (ctx.units.open(unit, path, FileStatus::kOld, FileAction::kRead) == 0) {
      if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + path + "\"");
      // At most 11 deletions with 10 pauses between them: the eleventh failure ends the loop
      // without another pause, and the file is then left.
      for (int tries = 1; PLL_DELETE_FILE(ctx, unit, path) != 0 && tries < 11; ++tries)
        UTL_SLEEP(ctx, ctx.WAIT);
      return;
    }
    if (attempt >= kStuckFileAttempts) {
      if (ctx.VERBOSE > 0) {
        ctx.console.write_line(" Warning: file \"" + path +
                               "\" could not be opened and was left in place");
      }
      return;
    }
    UTL_SLEEP(ctx, ctx.WAIT);
  }
}

// Clears the older signals first, then puts the stop signal in place. The order matters: with the
// assignment and the description gone, the runner is not left with both work and a stop signal to
// choose from.
void send_stop_signal(RunContext& ctx, const DispatcherState& s, const RunnerRow& runner) {
  const std::string assignment = runner.path(kAssignmentFile);
  if (ctx.env().file_exists(assignment)) {
    if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + assignment + "\"");
    PLL_DELETE_FILE(ctx, signal_unit(ctx), assignment);
  }
  remove_description(ctx, runner);
  delete_if_present(ctx, runner, kStopSignalFile);
  // The text is written under a temporary name and renamed when complete, so a runner watching for
  // the final name does not meet a half-written signal.
  const std::string temp = runner.path(kStopTempFile);
  const std::string signal = s.AUTOSTOPRUNNERS ? "STOP\n" : "RESET\n";
  // Gives up on this runner alone; PLL_STOP_RUNNERS goes on to signal the others.
  if (write_temporary(ctx, temp, signal) != TempWrite::kDone) {
    ctx.console.write_line(" ERROR opening file: " + temp);
    return;
  }
  const std::string target = runner.path(kStopSignalFile);
  if (ctx.VERBOSE >= 4)
    ctx.console.write_line(" Executing system command: " + rename_shown(temp, target));
  rename_into_place(ctx, temp, target);
}

// Waits for the stop reports of all runners together. After 100 passes, a WAIT apart, it returns
// even if some have not reported, so a dead runner delays the end by a bounded time only.
void wait_for_runners_to_stop(RunContext& ctx, DispatcherState& s) {
  for (int pass = 0; pass < kStopPasses; ++pass) {
    for (RunnerRow& runner : s.runners) {
      const std::string stopped = runner.path(kRunnerStoppedFile);
      if (!ctx.env().file_exists(stopped)) continue;
      if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + stopped + "\"");
      // The deletion is tried 101 times with 100 pauses between; after that the whole program
      // stops.
      for (int retries = 0; PLL_DELETE_FILE(ctx, signal_unit(ctx), stopped) != 0; ++retries) {
        if (retries >= 100) {
          set_error_text(ctx, "File access conflict for file \"" + stopped + "\"");
          UTL_STOP(ctx);
        }
        UTL_SLEEP(ctx, ctx.WAIT);
      }
      // A runner that stopped on an error keeps that status, so the closing list of
      // PLL_STOP_RUNNERS still shows it.
      if (runner.RUNNERSTATUS != kStoppedError) runner.RUNNERSTATUS = kTerminated;
      // The runner has answered, so its stop signal has done its work; left in place, it would
      // still be there for a runner started later in the same directory.
      const std::string fin = runner.path(kStopSignalFile);
      if (ctx.env().file_exists(fin)) {
        if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + fin + "\"");
        PLL_DELETE_FILE(ctx, signal_unit(ctx), fin);
      }
    }
    // Counted after the reports of this pass are taken in, so the last report ends the wait
    // without one more pause.
    int waiting = 0;
    for (const RunnerRow& runner : s.runners) {
      if (runner.RUNNERSTATUS >= 0 && runner.RUNNERSTATUS <= kNotifiedToStop) ++waiting;
    }
    if (waiting == 0) return;
    UTL_SLEEP(ctx, ctx.WAIT);
  }
}

// Reads the two blocks and, when runs are parallel, the configuration.
// False when they are not.
bool read_parallel_input(RunContext& ctx, DispatcherState& s, int in, int iout) {
  // Has to come first, because it replaces the whole of S and would wipe out anything stored
  // earlier.
  PLL_CLN(ctx, s);
  BlockEntries control =
      UTL_READBLOCK(ctx,
                    {.label = "PARALLEL_CONTROL", .inunit = in, .iout = iout, .required = false});
  s.control_block = control.head;
  const int ncontrol = control.number;
  // Read before either early return, so a runners block is taken from the input even when the runs
  // turn out not to be parallel.
  BlockEntries runners =
      UTL_READBLOCK(ctx, {.label = "PARALLEL_RUNNERS",
                                       .inunit = in,
                                       .iout = iout,
                                       .keyitem = "RUNNERNAME",
                                       .required = false,
                                       .default_order = {"RUNNERNAME", "RUNNERDIR", "RUNTIME"}});
  s.runners_block = runners.head;
  const int nrunners = runners.number;
  // Runners alone do not make a run parallel: without control entries PARALLEL is not even looked
  // up.
  if (ncontrol == 0) return false;
  UTL_FILTER_L(ctx, s.control_block, iout, "PARALLEL", s.PARALLEL);
  if (!s.PARALLEL) return false;
  // Asked only once PARALLEL is true, so an input that switches it off may leave out its runners.
  if (nrunners == 0) {
    set_error_text(ctx, "PARALLEL is TRUE, but zero runners have been defined");
    UTL_STOP(ctx);
  }
  read_configuration(ctx, s, iout);
  return true;
}

}  // namespace

// Checks the input as PLL_INI_DISPATCHER does but neither touches the runner directories nor
// waits. No runner has been contacted, so a bad directory name stops the program without signals
// to the others.
void PLL_INI_CHECK(RunContext& ctx, DispatcherState& s, int in, int iout, bool& parallel) {
  parallel = read_parallel_input(ctx, s, in, iout);
  if (!parallel) return;
  select_operating_system(ctx, s, iout);
  for (const RunnerRow& runner : s.runners)
    if (!directory_ends_in_slash(ctx, iout, runner)) UTL_STOP(ctx);
}

void PLL_INI_DISPATCHER(RunContext& ctx, DispatcherState& s, int in, int iout,
                        ModelInterfaceTable model_interface, ModelRunSetup setup, bool& parallel) {
  parallel = read_parallel_input(ctx, s, in, iout);
  if (!parallel) return;
  // Stored only after the input is read, since that reading resets S. Both are needed before the
  // first PLL_WRITE_DISPATCH, which formats them into the description.
  s.model_interface = std::move(model_interface);
  s.run_setup = std::move(setup);
  select_operating_system(ctx, s, iout);
  echo_runners_and_clear_old_files(ctx, s, iout);

  const int active = find_runners(ctx, s);
  if (ctx.VERBOSE > 2) {
    ctx.console.write_line("");
    ctx.console.write_line(" " + edit_I(active, 4) + " runner(s) are active");
  }
  if (active == 0) {
    ctx.console.write_line("");
    ctx.console.write_line(" *** ERROR: No runners are active");
    write_error_line(ctx,
                     "no runner announced itself; start one in each runner directory "
                     "(kalvorin-runner DIRECTORY) before or just after this program");
    if (ctx.VERBOSE > 3) ctx.console.write_line(" PLL_INI_DISPATCHER calling PLL_STOP_RUNNERS");
    PLL_STOP_RUNNERS(ctx, s);
    UTL_STOP(ctx);
  }
  // Runner numbers count from 1, so row 0 is passed as runner 1.
  for (std::size_t i = 0; i < s.runners.size(); ++i) {
    if (s.runners[i].RUNNERSTATUS == kAnnounced)
      PLL_WRITE_DISPATCH(ctx, s, static_cast<int>(i + 1));
  }
  if (ctx.env().file_exists(kInterruptFile)) ctx.env().file_delete(kInterruptFile);
}

// Delivers the description by writing a temporary file, deleting the old target and renaming. The
// runner becomes kIdle only if every step succeeds; a failure after the temporary file was opened
// leaves its status as it was.
void PLL_WRITE_DISPATCH(RunContext& ctx, DispatcherState& s, int runner_number) {
  if (!s.PARALLEL) return;
  if (runner_number < 1 || runner_number > static_cast<int>(s.runners.size())) {
    UTL_PROGRAMMER_ERROR(ctx, "PLL_WRITE_DISPATCH");
  }
  RunnerRow& runner = s.runners[runner_number - 1];
  const std::string dir = trim_right(runner.RUNNERDIR);
  if (ctx.VERBOSE >= 4) {
    ctx.console.write_line("");
    ctx.console.write_line("Attempting to write vdispatch.rdy in runner directory " + dir);
  }
  DescriptionHead head;
  head.RUNNERLABEL = runner.RUNNERNAME;
  head.RENAMECMD = s.RENAMECMD;
  head.WAIT = s.WAITRUNNERS;
  head.RUNNERVERBOSE = s.VERBOSERUNNER;
  head.counts = counts_of(s.model_interface, s.run_setup);
  const std::string temp = runner.path(kDispatcherTempFile);
  const TempWrite written =
      write_temporary(ctx, temp, format_description(head, s.model_interface, s.run_setup), 10);
  if (written == TempWrite::kNotOpened) {
    runner.RUNNERSTATUS = -1;
    return;
  }
  if (written == TempWrite::kNotWritten) return;
  if (ctx.VERBOSE >= 4)
    ctx.console.write_line("v_temp.rdy in directory " + dir + " has been closed");
  const std::string target = runner.path(kDescriptionFile);
  // The rename is tried only when the old description is gone, since on some systems a rename onto
  // an existing file fails.
  if (delete_if_present(ctx, runner, kDescriptionFile) != 0) return;
  if (ctx.VERBOSE >= 4)
    ctx.console.write_line(" File " + target + " has been deleted or did not exist.");
  const std::string command = rename_shown(temp, target);
  if (ctx.VERBOSE >= 4) ctx.console.write_line(" Executing command: \"" + command + "\"");
  const bool renamed = rename_into_place(ctx, temp, target);
  // The pause comes before the result is looked at, so it is taken whether or not the rename
  // worked.
  UTL_SLEEP(ctx, ctx.WAIT);
  if (!renamed) {
    if (ctx.VERBOSE >= 4) ctx.console.write_line(" File " + target + " has not been created");
    return;
  }
  runner.RUNNERSTATUS = kIdle;
  if (ctx.VERBOSE >= 4) ctx.console.write_line(" Command " + command + " has succeeded");
}

// Signals every runner before waiting for any, so they can stop side by side and share one waiting
// time instead of each adding its own.
void PLL_STOP_RUNNERS(RunContext& ctx, DispatcherState& s) {
  if (ctx.VERBOSE >= 4) ctx.console.write_line(" Executing PLL_STOP_RUNNERS");
  // A directory without its final slash would put the signal files beside
  // the runner directory instead of inside it.
  for (const RunnerRow& runner : s.runners) {
    if (ends_in_slash(runner.RUNNERDIR)) send_stop_signal(ctx, s, runner);
  }
  wait_for_runners_to_stop(ctx, s);
  ctx.console.write_line("");
  ctx.console.write_line(" Status of runners:");
  for (std::size_t i = 0; i < s.runners.size(); ++i) {
    const RunnerRow& runner = s.runners[i];
    ctx.console.write_line(" " + edit_I(static_cast<long long>(i + 1), 5) + "  " +
                           fit(runner.RUNNERNAME, 20) + "  " +
                           runner_status_text(runner.RUNNERSTATUS));
  }
}

// WAIT lives in the context, so resetting S does not reach it and it is set separately;
// read_configuration may then replace it from the input.
void PLL_CLN(RunContext& ctx, DispatcherState& s) {
  s = DispatcherState{};
  ctx.WAIT = 0.001;
}

}  // namespace kalvorin
