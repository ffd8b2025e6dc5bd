// The runner's operations: announcement, model description, run
// assignment, the run itself, the result and the stop.
#include "parallel/runner.h"

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "parallel/runner_model.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Used for the first announcement in place of ctx.WAIT, which the dispatcher sets only later,
// through the description.
constexpr double kAnnouncePause = 0.05;
// Limits failed reads of the description, and both failed opens and failed reads of an assignment,
// each with its own counter.
constexpr int kReadAttempts = 11;
constexpr int kCommandAttempts = 22;

// "Runner \"name\" TEXT", or "Runner TEXT" without a name.
std::string runner_says(const RunnerState& r, const std::string& text) {
  const std::string name = trim_right(r.RUNNERLABEL);
  return name.empty() ? " Runner " + text : " Runner \"" + name + "\" " + text;
}

// The message has to be stored before the stop, because PLL_RUNNER_STOP builds the failure report
// from it. Control does not come back, so callers need no return or break after this call.
[[noreturn]] void fail_with(RunContext& ctx, RunnerState& r, const std::string& message) {
  r.PLL_MESSAGE = message;
  PLL_RUNNER_STOP(ctx, r, true);
}

// The result tells whether the file was opened, and CLOSED whether it was also closed, so true
// with CLOSED false is possible. Opening and closing each get their own ATTEMPTS, with PAUSE after
// every failure.
bool create_empty(RunContext& ctx, int unit, const char* name, int attempts, double pause,
                  bool& closed) {
  closed = false;
  bool opened = false;
  for (int attempt = 1; attempt <= attempts && !opened; ++attempt) {
    opened = ctx.units.open(unit, name, FileStatus::kFresh, FileAction::kWrite) == 0;
    if (!opened) UTL_SLEEP(ctx, pause);
  }
  if (!opened) return false;
  for (int attempt = 1; attempt <= attempts && !closed; ++attempt) {
    closed = ctx.units.close(unit);
    if (!closed) UTL_SLEEP(ctx, pause);
  }
  return true;
}

// Reads the first five characters of "vdispatch.fin"; false when it does
// not open.
bool read_stop_signal(RunContext& ctx, int unit, std::string& signal) {
  bool opened = false;
  for (int attempt = 1; attempt <= 10 && !opened; ++attempt) {
    opened = ctx.units.open(unit, kStopSignalFile, FileStatus::kOld, FileAction::kRead) == 0;
    if (!opened) UTL_SLEEP(ctx, ctx.WAIT);
  }
  if (!opened) return false;
  std::string line;
  ctx.units.read_line(unit, line, kSignalLineLength);
  // Upper case and the cut to five characters make "reset" and "Reset now" both read as "RESET".
  // An empty line gives an empty signal, which PLL_INI_RUNNER_DIM takes as a stop.
  signal = to_upper(line.substr(0, 5));
  ctx.units.close(unit);
  return true;
}

// Deletes NAME of the runner directory when it is there and opens, with the
// retries of the stop.
void remove_when_present(RunContext& ctx, const char* name) {
  // The file is looked for again before each attempt, so the loop also ends when someone else
  // removes it in the meantime.
  for (int look = 0; look < 10 && ctx.env().file_exists(name); ++look) {
    const int unit = signal_unit(ctx);
    if (ctx.units.open(unit, name, FileStatus::kOld, FileAction::kRead) != 0) {
      UTL_SLEEP(ctx, ctx.WAIT);
      continue;
    }
    if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + std::string(name) + "\"");
    // The deletion gets up to ten calls of its own and then the function returns in either case.
    // Callers are not told, since a stopping runner goes on regardless.
    for (int call = 0; call < 10 && PLL_DELETE_FILE(ctx, unit, name) != 0; ++call)
      UTL_SLEEP(ctx, ctx.WAIT);
    return;
  }
}

}  // namespace

// Announces the runner, then polls: each round restores the announcement if needed, tries the
// description, and only then looks for a stop signal. RESTART is only ever set to true here, so
// the caller must clear it beforehand.
void PLL_INI_RUNNER_DIM(RunContext& ctx, RunnerState& r, int unit, bool& restart,
                        ModelInterfaceCounts& counts, const std::string& banner) {
  if (ctx.VERBOSE > 2 && !banner.empty()) {
    ctx.console.write_line(trim_right(banner));
    ctx.console.write_line("");
  }
  bool closed = false;
  if (!create_empty(ctx, unit, kRunnerReadyFile, 10, kAnnouncePause, closed)) {
    ctx.console.write_line("");
    ctx.console.write_line(" Runner cannot open file vrunner.rdy");
    restart = true;
    return;
  }
  if (ctx.VERBOSE > 4) ctx.console.write_line(" File \"vrunner.rdy\" has been created.");
  if (!closed) {
    ctx.console.write_line("");
    ctx.console.write_line(" Runner cannot close file vrunner.rdy");
    restart = true;
    return;
  }
  // Failed opens have no limit; the counter only keeps the "found" message from being repeated
  // while the file refuses to open. Failed reads are limited by kReadAttempts.
  int failed_opens = 0;
  int failed_reads = 0;
  for (;;) {
    // Puts the announcement back when it has vanished, so the runner stays visible for as long as
    // it waits. A failure here is not fatal, as the next round tries again.
    if (!ctx.env().file_exists(kRunnerReadyFile)) {
      bool done = false;
      if (create_empty(ctx, signal_unit(ctx), kRunnerReadyFile, 12, ctx.WAIT, done) &&
          ctx.VERBOSE > 4) {
        ctx.console.write_line(" File \"vrunner.rdy\" has been created.");
      }
    }
    if (ctx.env().file_exists(kDescriptionFile)) {
      if (ctx.VERBOSE > 2 && failed_opens == 0)
        ctx.console.write_line(" File \"vdispatch.rdy\" found...");
      // A description that does not open falls through to the stop signal check, so it cannot keep
      // the runner from being stopped.
      if (ctx.units.open(unit, kDescriptionFile, FileStatus::kOld, FileAction::kRead) != 0) {
        ++failed_opens;
      } else {
        DescriptionHead head;
        int item = 0;
        // Stands as the reason for a failure while the head is being read, and is cleared only
        // once every item has arrived.
        r.PLL_MESSAGE = "Error reading from file \"vdispatch.rdy\"";
        while (item < kHeadItems && read_head_item(ctx, unit, item, head)) ++item;
        // ITEM has counted the items read, so after a failure it is the index of the one that
        // failed and picks its name from kHeadItemNames below. If the first two items read and the
        // third does not, ITEM is 2.
        if (item == kHeadItems) {
          r.PLL_MESSAGE.clear();
          r.RUNNERLABEL = head.RUNNERLABEL;
          r.RENAMECMD = head.RENAMECMD;
          // The dispatcher's WAIT and VERBOSE take effect only after a complete head; until then
          // polling and messages use the values the runner started with.
          ctx.WAIT = head.WAIT;
          ctx.VERBOSE = head.RUNNERVERBOSE;
          counts = head.counts;
          r.counts = head.counts;
          if (ctx.VERBOSE > 2) ctx.console.write_line(" VERBOSERUNNER = " + edit_I(ctx.VERBOSE, 2));
          if (ctx.VERBOSE > 3) {
            ctx.console.write_line(" This is runner \"" + trim_right(r.RUNNERLABEL) +
                                   "\".  The rename command is \"" + trim_right(r.RENAMECMD) +
                                   "\"");
          }
          // The model storage is sized by NPT from the head, so it has to exist before the rest of
          // the description is read.
          if (!allocate_runner_values(ctx, r.model, counts.NPT)) {
            ctx.console.write_line(" Error: runner cannot initialize the Model_IO module.");
            fail_with(ctx, r, "Error: runner cannot initialize the Model_IO module.");
          }
          // The unit is left just behind the head, where PLL_INI_RUNNER_ARRAYS goes on reading.
          // Closing it here would make that read start again at the head.
          return;
        }
        const std::string failure = std::string("Error reading variable \"") +
                                    kHeadItemNames[item] + "\" from file \"vdispatch.rdy\"";
        ctx.console.write_line(" Error reading from file \"vdispatch.rdy\"");
        ctx.console.write_line(" " + failure);
        r.PLL_MESSAGE = failure;
        // The count runs over the whole wait and is not reset, so the eleventh failed read ends
        // the runner even if other rounds lay between.
        if (++failed_reads >= kReadAttempts) {
          ctx.console.write_line(" Warning: WAIT time may be too small");
          set_error_text(ctx, "Error in subroutine PLL_INI_RUNNER_DIM");
          PLL_RUNNER_STOP(ctx, r, true);
        }
        ctx.units.close(unit);
        UTL_SLEEP(ctx, ctx.WAIT);
        ctx.console.write_line(" Closing file and making attempt: " + edit_I(failed_reads, 2));
        // Goes straight to the next round, past the stop signal check. The unit was closed, so the
        // file is read again from its first item.
        continue;
      }
    }
    if (ctx.env().file_exists(kStopSignalFile)) {
      if (ctx.VERBOSE > 2) ctx.console.write_line(" File \"vdispatch.fin\" found...");
      std::string signal;
      // A signal file that does not open gets a warning only, and the polling goes on to meet it
      // again in the next round.
      if (!read_stop_signal(ctx, unit, signal)) {
        ctx.console.write_line(" Warning: WAIT time may be too small");
      } else if (signal == "RESET") {
        restart = true;
        ctx.console.write_line("");
        ctx.console.write_line(
            runner_says(r, "resetting to continue execution (PLL_INI_RUNNER_DIM)"));
        ctx.console.write_line("");
        return;
      } else {
        ctx.console.write_line("");
        ctx.console.write_line(runner_says(r, "received signal to stop execution"));
        // Does not return, so the pause below is reached only when the runner is to go on waiting.
        PLL_RUNNER_STOP(ctx, r);
      }
    }
    // A pause between polls keeps a waiting runner from taking a whole
    // processor away from the model runs of the others.
    UTL_SLEEP(ctx, ctx.WAIT);
  }
}

void PLL_INI_RUNNER_ARRAYS(RunContext& ctx, RunnerState& r, int unit,
                           const ModelInterfaceCounts& counts) {
  std::string block;
  const std::string message = "Error reading from file \"vdispatch.rdy\"";
  // Said before the read: a read that stops the runner from deep inside (a
  // line too long to be text) still leaves the reason for the dispatcher.
  r.PLL_MESSAGE = message;
  // The description is collected in local tables, and the model in R is touched only after the
  // file names have been checked. A refused description thus leaves nothing installed.
  ModelInterfaceTable received;
  ModelRunSetup received_setup;
  if (!read_description_blocks(ctx, unit, counts, received, received_setup, block)) {
    ctx.console.write_line(" " + message);
    r.PLL_MESSAGE = message;
    set_error_text(ctx, message);
    PLL_RUNNER_STOP(ctx, r, true);
  }
  r.PLL_MESSAGE.clear();
  // Model input files are written and model output files read (and
  // removed) by every run: none may lie outside the runner directory.
  for (const auto* names : {&received.MODINFILE, &received.MODOUTFILE}) {
    for (const std::string& name : *names) {
      // Trailing blanks are trimmed first, so that padding does not count as part of the name.
      if (stays_in_directory(trim_right(name))) continue;
      const std::string refused = "Error: the model file \"" + trim_right(name) +
                                  "\" lies outside the runner directory; it is refused.";
      ctx.console.write_line(" " + refused);
      fail_with(ctx, r, refused);
    }
  }
  if (ctx.VERBOSE > 3) ctx.console.write_line(" Deleting file \"vdispatch.rdy\"");
  // The step returned names the part that failed, and each gets its own message for the
  // dispatcher. fail_with does not return, so no case runs into the next.
  switch (install_model_description(ctx, r.model, received, received_setup)) {
    case RunnerSetupStep::kNone:
      return;
    case RunnerSetupStep::kInputFiles:
      fail_with(ctx, r, "Error: Runner cannot initialize model-input file data.");
    case RunnerSetupStep::kTemplates:
      fail_with(ctx, r, "Error: Runner cannot initialize template file data.");
    case RunnerSetupStep::kOutputFiles:
      fail_with(ctx, r, "Error: Runner cannot initialize model-output file data.");
    case RunnerSetupStep::kInstructions:
      fail_with(ctx, r, "Error: Runner cannot initialize instruction data.");
  }
}

// Loops until an assignment has been read whole, the file has gone away, or one of the two limits
// is reached, which ends the runner. With IFAIL 1 the assignment in R must not be used.
void PLL_READ_DISPAR(RunContext& ctx, RunnerState& r, int& ifail, int npe) {
  ifail = 0;
  const int unit = signal_unit(ctx);
  int failed_opens = 0;
  int failed_reads = 0;
  for (;;) {
    // The unit may still be open from earlier work and is freed before the file is opened on it,
    // with at most 21 attempts to close it.
    for (int attempt = 0; ctx.units.is_open(unit) && attempt < 21; ++attempt) {
      if (!ctx.units.close(unit)) UTL_SLEEP(ctx, ctx.WAIT);
    }
    if (ctx.units.open(unit, kAssignmentFile, FileStatus::kOld, FileAction::kRead) != 0) {
      // The count is not reset by an open that works. Ten failures are followed by a pause, and
      // the eleventh ends the runner.
      if (++failed_opens >= kReadAttempts) {
        const std::string message = "Error opening file \"vdispar.rdy\"";
        ctx.console.write_line(" " + message);
        fail_with(ctx, r, message);
      }
      UTL_SLEEP(ctx, ctx.WAIT);
      continue;
    }
    std::string item;
    if (read_assignment(ctx, unit, npe, r.assignment, item)) {
      if (ctx.VERBOSE > 3) ctx.console.write_line(" Deleting file \"vdispar.rdy\"");
      // A failed deletion gives a warning but does not hold up the run, since the assignment is
      // already in R.
      if (PLL_DELETE_FILE(ctx, unit, kAssignmentFile) != 0 && ctx.VERBOSE >= 1) {
        ctx.console.write_line(" Warning: Unable to delete file \"vdispar.rdy\"");
      }
      return;
    }
    const std::string message =
        "Error reading variable \"" + item + "\" from file \"vdispar.rdy\"";
    ctx.console.write_line(" " + message);
    // Stored before the limit is checked, because PLL_RUNNER_STOP below reports it to the
    // dispatcher.
    r.PLL_MESSAGE = message;
    ctx.units.close(unit);
    if (++failed_reads >= kReadAttempts) {
      ctx.console.write_line(" Warning: WAIT time may be too small");
      PLL_RUNNER_STOP(ctx, r, true);
    }
    UTL_SLEEP(ctx, ctx.WAIT);
    // Looked at after the pause: a file that has been withdrawn is no reason to stop the runner,
    // so the caller gets IFAIL 1 rather than a string of failed opens.
    if (!ctx.env().file_exists(kAssignmentFile)) {
      ifail = 1;
      return;
    }
    ctx.console.write_line(" Closing file and making READ attempt: " + edit_I(failed_reads, 2));
  }
}

void PLL_RUNNER_INPUT(RunContext& ctx, RunnerState& r, std::vector<double>& values) {
  // What the last run wrote must not pass for this run's output.
  if (!clear_runner_model_output(ctx, r.model)) {
    fail_with(ctx, r, "Error: Runner cannot delete a model output file.");
  }
  // VALUES is handed on as a non-const reference, so a caller should not count on finding it
  // unchanged afterwards.
  if (!write_runner_model_input(ctx, r.model, values)) {
    fail_with(ctx, r, "Error: Runner cannot write model-input file(s).");
  }
}

namespace {

// The command itself appears from VERBOSE 4 and the run line from 3; command_end_lines uses the
// same levels, so start and end lines come in pairs.
void command_start_lines(RunContext& ctx, const std::string& command, const std::string& run_line) {
  if (ctx.VERBOSE > 3) {
    ctx.console.write_line("");
    ctx.console.write_line(" Running system command:  " + command);
    ctx.console.write_line("");
  }
  if (ctx.VERBOSE > 2) ctx.console.write_line(run_line);
}

void command_end_lines(RunContext& ctx, const std::string& command, int run, int runs) {
  if (ctx.VERBOSE > 3) ctx.console.write_line(" Finished system command: " + command);
  if (ctx.VERBOSE > 2) {
    ctx.console.write_line(" (Completed system command for run " + edit_I(run, 5) + " of " +
                           edit_I(runs, 5) + ")");
    ctx.console.write_line("");
  }
}

// The run goes on whatever the status, as the output files tell whether it
// failed; a status other than 0 is worth a warning all the same.
void note_command_status(RunContext& ctx, RunnerState& r, int run, int runs,
                         const std::string& command, const CommandStatus& status) {
  // Cleared first, so that PLL_RUNNER_EXTRACT does not blame an earlier run's failure for this
  // run's unreadable output.
  r.command_failure.clear();
  if (!status.failed()) return;
  r.command_failure = "run " + std::to_string(run) + " of " + std::to_string(runs) +
                      ": command \"" + command + "\" ended with " + describe_command_status(status);
  write_warning(ctx, r.command_failure);
}

}  // namespace

void PLL_RUNNER_COMMAND(RunContext& ctx, RunnerState& r, int run, int runs) {
  const std::string command = trim_right(r.assignment.COMMAND);
  command_start_lines(ctx, command,
                      " (Starting run " + edit_I(run, 5) + " of " + edit_I(runs, 5) + ")");
  // The status is noted and warned about but does not change the flow; extraction afterwards
  // decides whether the run counts as failed.
  note_command_status(ctx, r, run, runs, command, ctx.env().run_command(command));
  command_end_lines(ctx, command, run, runs);
}

// Only a command that could not be started is tried again. One that started and ended with a
// status other than 0 was a real run: it is noted and true is returned, because repeating it would
// run the model twice.
bool PLL_RUNNER_TRYCOMMAND(RunContext& ctx, RunnerState& r, int run, int runs, std::string& text) {
  const std::string command = trim_right(r.assignment.COMMAND);
  command_start_lines(ctx, command, " (Run " + edit_I(run, 5) + " of " + edit_I(runs, 5) + ")");
  // The 22 attempts follow each other without a pause.
  for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
    const CommandStatus status = ctx.env().run_command(command);
    if (status.started()) {
      note_command_status(ctx, r, run, runs, command, status);
      command_end_lines(ctx, command, run, runs);
      return true;
    }
  }
  text = "Error running command: \"" + command + "\"";
  ctx.console.write_line(" Error running system command: " + command);
  ctx.console.write_line("Error returned by operating system: " + text);
  // The runner is not stopped here. The text is left in PLL_MESSAGE so that a caller who does stop
  // it gets the reason into the failure report.
  r.PLL_MESSAGE = text;
  return false;
}

void PLL_RUNNER_EXTRACT(RunContext& ctx, RunnerState& r, std::vector<double>& values) {
  std::string instruction;
  // Values that can be read count as success even when the command ended with a bad status.
  if (extract_runner_values(ctx, r.model, values, instruction)) return;
  const std::string& failure = r.command_failure;
  // Names the failed command ahead of the extraction error, since it is the likelier cause when
  // the output is missing or cut short.
  if (!failure.empty()) write_error_line(ctx, failure + "; its output could not be read");
  ctx.console.write_line("");
  ctx.console.write_line(" Error encountered in extraction instruction:");
  ctx.console.write_line(" " + instruction);
  fail_with(ctx, r, "Error encountered in extraction instruction: " + trim_right(instruction));
}

void PLL_WRITE_RUNDEP(RunContext& ctx, RunnerState& r, int run, const std::vector<double>& values) {
  // A result that cannot be written would leave the dispatcher waiting until
  // the run is overdue; a failure report tells it at once.
  if (!r.result_team) r.result_team = result_team(static_cast<int>(values.size()));
  // The rename is tried only after the temporary file is complete. The dispatcher looks for the
  // final name alone, so it meets a whole result or none.
  if (write_temporary(ctx, kResultTempFile, format_result(run, values, r.result_team.get())) !=
          TempWrite::kDone ||
      !rename_into_place(ctx, kResultTempFile, kResultFile)) {
    fail_with(ctx, r, "Error: Runner cannot write file \"vrundep.rdy\".");
  }
  if (ctx.VERBOSE >= 4) ctx.console.write_line(" File \"vrundep.rdy\" has been written");
}

// The order matters to the dispatcher: the old signal files go first, then the failure report is
// put in place, and "vrunner.fin" comes last, so whoever sees it can already find the report.
void PLL_RUNNER_STOP(RunContext& ctx, RunnerState& r, bool error) {
  r.stopped = true;
  // A result not yet collected is removed too, so nothing from this runner is read after it has
  // stopped.
  for (const char* name : {kDescriptionFile, kRunnerReadyFile, kResultFile}) {
    remove_when_present(ctx, name);
  }
  if (error) {
    const std::string report = failure_report_line(ctx.ERROR_TEXT, r.PLL_MESSAGE) + "\n";
    // The report also goes through a temporary name and a rename. If it cannot be written, the
    // stop goes on without it.
    if (write_temporary(ctx, kFailureTempFile, report) == TempWrite::kDone) {
      rename_into_place(ctx, kFailureTempFile, kRunnerFailedFile);
    }
    // Set whether or not the report could be written, so it tells why the runner stopped and not
    // that a report exists.
    r.stopped_on_error = true;
    ctx.console.write_line(runner_says(r, "stopping due to error"));
  }
  // Removed on both paths, so that a runner started later in this directory does not take the old
  // signal as its own.
  remove_when_present(ctx, kStopSignalFile);
  bool closed = false;
  create_empty(ctx, signal_unit(ctx), kRunnerStoppedFile, 10, ctx.WAIT, closed);
  ctx.console.write_line(runner_says(r, "stopping"));
  // The function is declared as not returning, so UTL_STOP must not come back here.
  UTL_STOP(ctx, " ");
}

}  // namespace kalvorin
