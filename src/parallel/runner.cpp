// The runner's operations: announcement, model description, run
// assignment, the run itself, the result and the stop.
#include "parallel/runner.h"

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "input/number_format.h"
#include "input/text_util.h"
#include "parallel/runner_model.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr double kAnnouncePause = 0.05;
constexpr int kReadAttempts = 11;
constexpr int kCommandAttempts = 22;

void console(const std::string& text) { console_write_line(text); }

// "Runner \"name\" TEXT", or "Runner TEXT" without a name.
std::string runner_says(const RunnerState& r, const std::string& text) {
  const std::string name = trim_right(r.RUNNERLABEL);
  return name.empty() ? " Runner " + text : " Runner \"" + name + "\" " + text;
}

[[noreturn]] void fail_with(RunnerState& r, const std::string& message) {
  r.PLL_MESSAGE = message;
  PLL_RUNNER_STOP(r, true);
}

bool create_empty(int unit, const char* name, int attempts, double pause, bool& closed) {
  closed = false;
  bool opened = false;
  for (int attempt = 1; attempt <= attempts && !opened; ++attempt) {
    opened = unit_open(unit, name, FileStatus::kFresh, FileAction::kWrite) == 0;
    if (!opened) UTL_SLEEP(pause);
  }
  if (!opened) return false;
  for (int attempt = 1; attempt <= attempts && !closed; ++attempt) {
    closed = unit_close(unit);
    if (!closed) UTL_SLEEP(pause);
  }
  return true;
}

// Reads the first five characters of "vdispatch.fin"; false when it does
// not open.
bool read_stop_signal(int unit, std::string& signal) {
  bool opened = false;
  for (int attempt = 1; attempt <= 10 && !opened; ++attempt) {
    opened = unit_open(unit, kStopSignalFile, FileStatus::kOld, FileAction::kRead) == 0;
    if (!opened) UTL_SLEEP(WAIT);
  }
  if (!opened) return false;
  std::string line;
  unit_read_line(unit, line, kSignalLineLength);
  signal = to_upper(line.substr(0, 5));
  unit_close(unit);
  return true;
}

// Deletes NAME of the runner directory when it is there and opens, with the
// retries of the stop.
void remove_when_present(const char* name) {
  for (int look = 0; look < 10 && env().file_exists(name); ++look) {
    const int unit = signal_unit();
    if (unit_open(unit, name, FileStatus::kOld, FileAction::kRead) != 0) {
      UTL_SLEEP(WAIT);
      continue;
    }
    if (VERBOSE >= 4) console(" Deleting file \"" + std::string(name) + "\"");
    for (int call = 0; call < 10 && PLL_DELETE_FILE(unit, name) != 0; ++call) UTL_SLEEP(WAIT);
    return;
  }
}

}  // namespace

void PLL_INI_RUNNER_DIM(RunnerState& r, int unit, bool& restart, ModelInterfaceCounts& counts,
                        const std::string& banner) {
  if (VERBOSE > 2 && !banner.empty()) {
    console(trim_right(banner));
    console("");
  }
  bool closed = false;
  if (!create_empty(unit, kRunnerReadyFile, 10, kAnnouncePause, closed)) {
    console("");
    console(" Runner cannot open file vrunner.rdy");
    restart = true;
    return;
  }
  if (VERBOSE > 4) console(" File \"vrunner.rdy\" has been created.");
  if (!closed) {
    console("");
    console(" Runner cannot close file vrunner.rdy");
    restart = true;
    return;
  }
  int failed_opens = 0;
  int failed_reads = 0;
  for (;;) {
    if (!env().file_exists(kRunnerReadyFile)) {
      bool done = false;
      if (create_empty(signal_unit(), kRunnerReadyFile, 12, WAIT, done) && VERBOSE > 4) {
        console(" File \"vrunner.rdy\" has been created.");
      }
    }
    if (env().file_exists(kDescriptionFile)) {
      if (VERBOSE > 2 && failed_opens == 0) console(" File \"vdispatch.rdy\" found...");
      if (unit_open(unit, kDescriptionFile, FileStatus::kOld, FileAction::kRead) != 0) {
        ++failed_opens;
      } else {
        DescriptionHead head;
        int item = 0;
        r.PLL_MESSAGE = "Error reading from file \"vdispatch.rdy\"";
        while (item < kHeadItems && read_head_item(unit, item, head)) ++item;
        if (item == kHeadItems) {
          r.PLL_MESSAGE.clear();
          r.RUNNERLABEL = head.RUNNERLABEL;
          r.RENAMECMD = head.RENAMECMD;
          WAIT = head.WAIT;
          VERBOSE = head.RUNNERVERBOSE;
          counts = head.counts;
          r.counts = head.counts;
          if (VERBOSE > 2) console(" VERBOSERUNNER = " + edit_I(VERBOSE, 2));
          if (VERBOSE > 3) {
            console(" This is runner \"" + trim_right(r.RUNNERLABEL) +
                    "\".  The rename command is \"" + trim_right(r.RENAMECMD) + "\"");
          }
          if (!allocate_runner_values(r.model, counts.NPT)) {
            console(" Error: runner cannot initialize the Model_IO module.");
            fail_with(r, "Error: runner cannot initialize the Model_IO module.");
          }
          return;
        }
        const std::string failure = std::string("Error reading variable \"") +
                                    kHeadItemNames[item] + "\" from file \"vdispatch.rdy\"";
        console(" Error reading from file \"vdispatch.rdy\"");
        console(" " + failure);
        r.PLL_MESSAGE = failure;
        if (++failed_reads >= kReadAttempts) {
          console(" Warning: WAIT time may be too small");
          set_error_text("Error in subroutine PLL_INI_RUNNER_DIM");
          PLL_RUNNER_STOP(r, true);
        }
        unit_close(unit);
        UTL_SLEEP(WAIT);
        console(" Closing file and making attempt: " + edit_I(failed_reads, 2));
        continue;
      }
    }
    if (env().file_exists(kStopSignalFile)) {
      if (VERBOSE > 2) console(" File \"vdispatch.fin\" found...");
      std::string signal;
      if (!read_stop_signal(unit, signal)) {
        console(" Warning: WAIT time may be too small");
      } else if (signal == "RESET") {
        restart = true;
        console("");
        console(runner_says(r, "resetting to continue execution (PLL_INI_RUNNER_DIM)"));
        console("");
        return;
      } else {
        console("");
        console(runner_says(r, "received signal to stop execution"));
        PLL_RUNNER_STOP(r);
      }
    }
    // A pause between polls keeps a waiting runner from taking a whole
    // processor away from the model runs of the others.
    UTL_SLEEP(WAIT);
  }
}

void PLL_INI_RUNNER_ARRAYS(RunnerState& r, int unit, const ModelInterfaceCounts& counts) {
  std::string block;
  const std::string message = "Error reading from file \"vdispatch.rdy\"";
  // Said before the read: a read that stops the runner from deep inside (a
  // line too long to be text) still leaves the reason for the dispatcher.
  r.PLL_MESSAGE = message;
  ModelInterfaceTable received;
  ModelRunSetup received_setup;
  if (!read_description_blocks(unit, counts, received, received_setup, block)) {
    console(" " + message);
    r.PLL_MESSAGE = message;
    set_error_text(message);
    PLL_RUNNER_STOP(r, true);
  }
  r.PLL_MESSAGE.clear();
  // Model input files are written and model output files read (and
  // removed) by every run: none may lie outside the runner directory.
  for (const auto* names : {&received.MODINFILE, &received.MODOUTFILE}) {
    for (const std::string& name : *names) {
      if (stays_in_directory(trim_right(name))) continue;
      const std::string refused = "Error: the model file \"" + trim_right(name) +
                                  "\" lies outside the runner directory; it is refused.";
      console(" " + refused);
      fail_with(r, refused);
    }
  }
  if (VERBOSE > 3) console(" Deleting file \"vdispatch.rdy\"");
  switch (install_model_description(r.model, received, received_setup)) {
    case RunnerSetupStep::kNone:
      return;
    case RunnerSetupStep::kInputFiles:
      fail_with(r, "Error: Runner cannot initialize model-input file data.");
    case RunnerSetupStep::kTemplates:
      fail_with(r, "Error: Runner cannot initialize template file data.");
    case RunnerSetupStep::kOutputFiles:
      fail_with(r, "Error: Runner cannot initialize model-output file data.");
    case RunnerSetupStep::kInstructions:
      fail_with(r, "Error: Runner cannot initialize instruction data.");
  }
}

void PLL_READ_DISPAR(RunnerState& r, int& ifail, int npe) {
  ifail = 0;
  const int unit = signal_unit();
  int failed_opens = 0;
  int failed_reads = 0;
  for (;;) {
    for (int attempt = 0; unit_is_open(unit) && attempt < 21; ++attempt) {
      if (!unit_close(unit)) UTL_SLEEP(WAIT);
    }
    if (unit_open(unit, kAssignmentFile, FileStatus::kOld, FileAction::kRead) != 0) {
      if (++failed_opens >= kReadAttempts) {
        const std::string message = "Error opening file \"vdispar.rdy\"";
        console(" " + message);
        fail_with(r, message);
      }
      UTL_SLEEP(WAIT);
      continue;
    }
    std::string item;
    if (read_assignment(unit, npe, r.assignment, item)) {
      if (VERBOSE > 3) console(" Deleting file \"vdispar.rdy\"");
      if (PLL_DELETE_FILE(unit, kAssignmentFile) != 0 && VERBOSE >= 1) {
        console(" Warning: Unable to delete file \"vdispar.rdy\"");
      }
      return;
    }
    const std::string message =
        "Error reading variable \"" + item + "\" from file \"vdispar.rdy\"";
    console(" " + message);
    r.PLL_MESSAGE = message;
    unit_close(unit);
    if (++failed_reads >= kReadAttempts) {
      console(" Warning: WAIT time may be too small");
      PLL_RUNNER_STOP(r, true);
    }
    UTL_SLEEP(WAIT);
    if (!env().file_exists(kAssignmentFile)) {
      ifail = 1;
      return;
    }
    console(" Closing file and making READ attempt: " + edit_I(failed_reads, 2));
  }
}

void PLL_RUNNER_INPUT(RunnerState& r, std::vector<double>& values) {
  // What the last run wrote must not pass for this run's output.
  if (!clear_runner_model_output(r.model)) {
    fail_with(r, "Error: Runner cannot delete a model output file.");
  }
  if (!write_runner_model_input(r.model, values)) {
    fail_with(r, "Error: Runner cannot write model-input file(s).");
  }
}

namespace {

void command_start_lines(const std::string& command, const std::string& run_line) {
  if (VERBOSE > 3) {
    console("");
    console(" Running system command:  " + command);
    console("");
  }
  if (VERBOSE > 2) console(run_line);
}

void command_end_lines(const std::string& command, int run, int runs) {
  if (VERBOSE > 3) console(" Finished system command: " + command);
  if (VERBOSE > 2) {
    console(" (Completed system command for run " + edit_I(run, 5) + " of " + edit_I(runs, 5) +
            ")");
    console("");
  }
}

// The run goes on whatever the status, as the output files tell whether it
// failed; a status other than 0 is worth a warning all the same.
void note_command_status(RunnerState& r, int run, int runs, const std::string& command,
                         const CommandStatus& status) {
  r.command_failure.clear();
  if (!status.failed()) return;
  r.command_failure = "run " + std::to_string(run) + " of " + std::to_string(runs) +
                      ": command \"" + command + "\" ended with " + describe_command_status(status);
  write_warning(r.command_failure);
}

}  // namespace

void PLL_RUNNER_COMMAND(RunnerState& r, int run, int runs) {
  const std::string command = trim_right(r.assignment.COMMAND);
  command_start_lines(command,
                      " (Starting run " + edit_I(run, 5) + " of " + edit_I(runs, 5) + ")");
  note_command_status(r, run, runs, command, env().run_command(command));
  command_end_lines(command, run, runs);
}

bool PLL_RUNNER_TRYCOMMAND(RunnerState& r, int run, int runs, std::string& text) {
  const std::string command = trim_right(r.assignment.COMMAND);
  command_start_lines(command, " (Run " + edit_I(run, 5) + " of " + edit_I(runs, 5) + ")");
  for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
    const CommandStatus status = env().run_command(command);
    if (status.started()) {
      note_command_status(r, run, runs, command, status);
      command_end_lines(command, run, runs);
      return true;
    }
  }
  text = "Error running command: \"" + command + "\"";
  console(" Error running system command: " + command);
  console("Error returned by operating system: " + text);
  r.PLL_MESSAGE = text;
  return false;
}

void PLL_RUNNER_EXTRACT(RunnerState& r, std::vector<double>& values) {
  std::string instruction;
  if (extract_runner_values(r.model, values, instruction)) return;
  const std::string& failure = r.command_failure;
  if (!failure.empty()) write_error_line(failure + "; its output could not be read");
  console("");
  console(" Error encountered in extraction instruction:");
  console(" " + instruction);
  fail_with(r, "Error encountered in extraction instruction: " + trim_right(instruction));
}

void PLL_WRITE_RUNDEP(RunnerState& r, int run, const std::vector<double>& values) {
  // A result that cannot be written would leave the dispatcher waiting until
  // the run is overdue; a failure report tells it at once.
  if (write_temporary(kResultTempFile, format_result(run, values)) != TempWrite::kDone ||
      !rename_into_place(kResultTempFile, kResultFile)) {
    fail_with(r, "Error: Runner cannot write file \"vrundep.rdy\".");
  }
  if (VERBOSE >= 4) console(" File \"vrundep.rdy\" has been written");
}

void PLL_RUNNER_STOP(RunnerState& r, bool error) {
  r.stopped = true;
  for (const char* name : {kDescriptionFile, kRunnerReadyFile, kResultFile}) {
    remove_when_present(name);
  }
  if (error) {
    const std::string report = failure_report_line(ERROR_TEXT, r.PLL_MESSAGE) + "\n";
    if (write_temporary(kFailureTempFile, report) == TempWrite::kDone) {
      rename_into_place(kFailureTempFile, kRunnerFailedFile);
    }
    r.stopped_on_error = true;
    console(runner_says(r, "stopping due to error"));
  }
  remove_when_present(kStopSignalFile);
  bool closed = false;
  create_empty(signal_unit(), kRunnerStoppedFile, 10, WAIT, closed);
  console(runner_says(r, "stopping"));
  UTL_STOP(" ");
}

}  // namespace kalvorin
