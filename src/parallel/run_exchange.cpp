// The files of one run on the dispatcher's side: the assignment it sends
// and the result it reads back.
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "parallel/dispatcher_state.h"
#include "parallel/run_dispatch.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Bounds open_with_retries and, separately, the loop in PLL_READ_RUNDEP that looks for the run
// number: one first read and at most eleven rereads.
constexpr int kOpenAttempts = 12;
constexpr int kReadAttempts = 11;

// Pads to two characters: 5 gives "05" and 12 stays "12". Longer numbers are not cut.
std::string two_digits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// " Signal sent ... at yyyy/mm/dd hh:mi:ss".
std::string clock_text(const ClockReading& t) {
  // Element 3 of the reading is left out of the text, so the hour is t[4] and not t[3].
  return edit_I(t[0], 4) + "/" + two_digits(t[1]) + "/" + two_digits(t[2]) + " " +
         edit_I(t[4], 2) + ":" + two_digits(t[5]) + ":" + two_digits(t[6]);
}

// On success the unit stays open for the caller. The pause follows the last failed attempt too, so
// a file that does not open at all costs twelve WAIT pauses before false comes back.
bool open_with_retries(RunContext& ctx, int unit, const std::string& path) {
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    if (ctx.units.open(unit, path, FileStatus::kOld, FileAction::kRead) == 0) return true;
    UTL_SLEEP(ctx, ctx.WAIT);
  }
  return false;
}

// The values of the result open on UNIT for RUNNER (from 0). A large one
// converted ahead stands in for the conversion when it was made from the
// same text as this read gathers.
bool read_values(RunContext& ctx, const DispatcherState& s, std::size_t runner, int unit,
                 int nextract, std::vector<double>& values) {
  if (!s.read_ahead || nextract < kLargeResultValues) {
    return read_result_values(ctx, unit, nextract, values, s.result_team.get());
  }
  std::string slots;
  if (!gather_result_slots(ctx, unit, nextract, slots)) return false;
  bool read = false;
  // When TAKE accepts the text, READ carries the outcome of the conversion made ahead. A
  // conversion that failed ahead therefore returns false here, and PLL_READ_RUNDEP reads the file
  // again.
  if (s.read_ahead->take(runner, slots, values, read)) return read;
  // The slots are already gathered from the unit, so the conversion works on that text and does
  // not read the file a second time.
  return convert_result_slots(slots, nextract, values, s.result_team.get());
}

}  // namespace

// START must come from the same monotonic clock; a wall clock time would give a meaningless
// difference.
double UTL_ELAPSEDSECONDS(RunContext& ctx, double start) {
  return ctx.env().monotonic_seconds() - start;
}

void PLL_WRITE_DISPAR(RunContext& ctx, const DispatcherState& s, int& ifail, int run,
                      int runner_number, int nruns, const std::vector<double>& values) {
  ifail = 0;
  // Runner numbers count from 1 and the table from 0, so runner_number must be at least 1 and at
  // most the size of the table.
  const RunnerRow& runner = s.runners[runner_number - 1];
  RunAssignment assignment{s.run_command, run, nruns, values};
  const std::string temp = runner.path(kDispatcherTempFile);
  // The text goes to a temporary name first and gets the name the runner looks for only by the
  // rename below, so the runner does not meet a half-written assignment.
  if (write_temporary(ctx, temp, format_assignment(assignment)) != TempWrite::kDone) {
    ifail = 1;
    return;
  }
  const std::string target = runner.path(kAssignmentFile);
  if (ctx.VERBOSE >= 4) {
    ctx.console.write_line(" Executing command: \"" + rename_shown(temp, target) + "\" for run " +
                           edit_I(run, 5));
  }
  // A rename that failed leaves the runner without its run; say so now
  // rather than wait for the run to become overdue.
  if (!rename_into_place(ctx, temp, target)) ifail = 1;
  // A rename that worked has taken the temporary name away, so a file still found here is left
  // over and is removed before the failure is returned.
  if (ctx.env().file_exists(temp)) {
    if (ctx.VERBOSE >= 4) ctx.console.write_line(" Deleting file \"" + temp + "\"");
    PLL_DELETE_FILE(ctx, signal_unit(ctx), temp);
  }
  if (ifail != 0) return;
  if (ctx.VERBOSE >= 3) {
    ctx.console.write_line(" Signal sent to start run " + edit_I(run, 3) + " on runner " +
                           trim_right(runner.RUNNERNAME) + " at " +
                           clock_text(ctx.env().wall_clock()));
  }
}

// True comes only from an inquiry that finds the name absent, not from a deletion that seemed to
// work. Each round therefore deletes, pauses and looks again, for at most twenty rounds.
bool PLL_CLEAR_RUNDEP(RunContext& ctx, const DispatcherState& s, int runner_number) {
  const RunnerRow& runner = s.runners[runner_number - 1];
  const std::string path = runner.path(kResultFile);
  for (int attempt = 0; attempt < 20; ++attempt) {
    const FileInquiry found = ctx.env().inquire(path);
    // A failed inquiry does not say whether a result is there, so it must not count as absent.
    if (found == FileInquiry::kFailed) return false;
    if (found == FileInquiry::kAbsent) return true;
    const int unit = signal_unit(ctx);
    if (ctx.units.open(unit, path, FileStatus::kOld, FileAction::kRead) == 0) {
      ctx.units.close(unit, true);
    } else {
      // No regular file (a pipe planted there would never deliver): the
      // name is removed without opening it.
      ctx.env().file_delete(path);
    }
    UTL_SLEEP(ctx, ctx.WAIT);
  }
  return false;
}

// Returns 0 when the values were read and the file deleted, 1 when the file could not be opened or
// read, 2 when it holds another run, and 3 when the values are good but the file could not be
// deleted. Code 1 returns early and leaves the file in place; the other outcomes go through the
// deletion at the end.
int PLL_READ_RUNDEP(RunContext& ctx, const DispatcherState& s, int run, int runner_number,
                    int nextract, std::vector<double>& values, std::string* problem) {
  int ierr = 0;
  auto why = [problem](const std::string& text) {
    if (problem != nullptr) *problem = text;
  };
  const std::string path = s.runners[runner_number - 1].path(kResultFile);
  const std::string on_runner = " on runner number " + edit_I(runner_number, 4);
  const int unit = signal_unit(ctx);
  // Each round opens the file afresh and checks the run number again before the values. A break
  // leaves the unit open for the deletion below, while the rounds that fail close it first.
  for (int attempt = 1;; ++attempt) {
    if (!open_with_retries(ctx, unit, path)) {
      if (ctx.VERBOSE >= 3) {
        ctx.console.write_line(" ERROR opening file \"" + path + "\"");
        ctx.console.write_line(" for run number " + std::to_string(run) + on_runner);
      }
      ierr = 1;
      why("it cannot be opened as a regular file");
      return ierr;
    }
    int run_read = 0;
    bool have_run = read_result_run(ctx, unit, run_read);
    // The runner renames its result into place whole, so a retry reads the
    // file again from its first line.
    for (int reread = 1; !have_run && reread < kOpenAttempts; ++reread) {
      UTL_SLEEP(ctx, ctx.WAIT);
      ctx.units.close(unit);
      // A file that no longer opens ends the rereads with have_run still false, so it is reported
      // like a missing run number.
      if (ctx.units.open(unit, path, FileStatus::kOld, FileAction::kRead) != 0) break;
      have_run = read_result_run(ctx, unit, run_read);
    }
    if (!have_run) {
      if (ctx.VERBOSE >= 3) {
        ctx.console.write_line(" ERROR reading from file \"" + path + "\"");
        ctx.console.write_line(" for run number " + std::to_string(run));
      }
      ierr = 1;
      why("its first line holds no run number");
      ctx.console.write_line(" Warning: WAIT time may be too small");
      ctx.units.close(unit);
      return ierr;
    }
    // Another run's result is not retried, since rereading the same file would not change it. With
    // run 7 sent and run 5 found, the code is 2, VALUES is not filled, and the break leads to the
    // deletion, so the file is not met again.
    if (run_read != run) {
      ierr = 2;
      why("it holds run " + std::to_string(run_read) + " where run " + std::to_string(run) +
          " was sent");
      if (ctx.VERBOSE >= 4) {
        ctx.console.write_line(" Run number (" + std::to_string(run_read) +
                               ") read from vrundep.rdy does not match run number " +
                               std::to_string(run));
        ctx.console.write_line(" -- dependent values not read");
      }
      break;
    }
    if (read_values(ctx, s, static_cast<std::size_t>(runner_number - 1), unit, nextract, values))
      break;
    ctx.units.close(unit);
    // The eleventh failed read gives up, after ten pauses between reads.
    if (attempt >= kReadAttempts) {
      if (ctx.VERBOSE >= 3) {
        ctx.console.write_line(" ERROR reading from file \"" + path + "\"");
        ctx.console.write_line(" for run number " + std::to_string(run) + on_runner);
      }
      ierr = 1;
      why("it holds fewer than " + std::to_string(nextract) +
          " simulated values, or one that does not read");
      ctx.console.write_line(" Warning: WAIT time may be too small");
      return ierr;
    }
    UTL_SLEEP(ctx, ctx.WAIT);
  }
  bool deleted = PLL_DELETE_FILE(ctx, unit, path) == 0;
  // Together with the first call this makes at most eleven deletion attempts.
  for (int retry = 0; !deleted && retry < 10; ++retry) {
    UTL_SLEEP(ctx, ctx.WAIT);
    deleted = PLL_DELETE_FILE(ctx, unit, path) == 0;
  }
  if (!deleted) {
    if (ctx.VERBOSE >= 3) {
      ctx.console.write_line(" ERROR: Can't delete file \"" + path + "\"");
      ctx.console.write_line(" for run number " + std::to_string(run) + on_runner);
    }
    // A mismatch keeps its code 2 even when the deletion fails as well; only a good read turns
    // into 3.
    if (ierr == 0) ierr = 3;
  }
  return ierr;
}

}  // namespace kalvorin
