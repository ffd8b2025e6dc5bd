// The files of one run on the dispatcher's side: the assignment it sends
// and the result it reads back.
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "input/number_format.h"
#include "input/text_util.h"
#include "parallel/dispatcher_state.h"
#include "parallel/run_dispatch.h"
#include "parallel/signal_files.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr int kOpenAttempts = 12;
constexpr int kReadAttempts = 11;

void console(const std::string& text) { console_write_line(text); }

std::string two_digits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// " Signal sent ... at yyyy/mm/dd hh:mi:ss".
std::string clock_text(const ClockReading& t) {
  return edit_I(t[0], 4) + "/" + two_digits(t[1]) + "/" + two_digits(t[2]) + " " +
         edit_I(t[4], 2) + ":" + two_digits(t[5]) + ":" + two_digits(t[6]);
}

bool open_with_retries(int unit, const std::string& path) {
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    if (unit_open(unit, path, FileStatus::kOld, FileAction::kRead) == 0) return true;
    UTL_SLEEP(WAIT);
  }
  return false;
}

}  // namespace

double UTL_ELAPSEDSECONDS(double start) { return env().monotonic_seconds() - start; }

void PLL_WRITE_DISPAR(const DispatcherState& s, int& ifail, int run, int runner_number, int nruns,
                      const std::vector<double>& values) {
  ifail = 0;
  const RunnerRow& runner = s.runners[runner_number - 1];
  RunAssignment assignment{s.run_command, run, nruns, values};
  const std::string temp = runner.path(kDispatcherTempFile);
  if (write_temporary(temp, format_assignment(assignment)) != TempWrite::kDone) {
    ifail = 1;
    return;
  }
  const std::string target = runner.path(kAssignmentFile);
  if (VERBOSE >= 4) {
    console(" Executing command: \"" + rename_shown(temp, target) + "\" for run " + edit_I(run, 5));
  }
  // A rename that failed leaves the runner without its run; say so now
  // rather than wait for the run to become overdue.
  if (!rename_into_place(temp, target)) ifail = 1;
  if (env().file_exists(temp)) {
    if (VERBOSE >= 4) console(" Deleting file \"" + temp + "\"");
    PLL_DELETE_FILE(signal_unit(), temp);
  }
  if (ifail != 0) return;
  if (VERBOSE >= 3) {
    console(" Signal sent to start run " + edit_I(run, 3) + " on runner " +
            trim_right(runner.RUNNERNAME) + " at " + clock_text(env().wall_clock()));
  }
}

bool PLL_CLEAR_RUNDEP(const DispatcherState& s, int runner_number) {
  const RunnerRow& runner = s.runners[runner_number - 1];
  const std::string path = runner.path(kResultFile);
  for (int attempt = 0; attempt < 20; ++attempt) {
    const FileInquiry found = env().inquire(path);
    if (found == FileInquiry::kFailed) return false;
    if (found == FileInquiry::kAbsent) return true;
    const int unit = signal_unit();
    if (unit_open(unit, path, FileStatus::kOld, FileAction::kRead) == 0) {
      unit_close(unit, true);
    } else {
      // No regular file (a pipe planted there would never deliver): the
      // name is removed without opening it.
      env().file_delete(path);
    }
    UTL_SLEEP(WAIT);
  }
  return false;
}

void PLL_READ_RUNDEP(const DispatcherState& s, int& ierr, int run, int runner_number, int nextract,
                     std::vector<double>& values, std::string* problem) {
  ierr = 0;
  auto why = [problem](const std::string& text) {
    if (problem != nullptr) *problem = text;
  };
  const std::string path = s.runners[runner_number - 1].path(kResultFile);
  const std::string on_runner = " on runner number " + edit_I(runner_number, 4);
  const int unit = signal_unit();
  for (int attempt = 1;; ++attempt) {
    if (!open_with_retries(unit, path)) {
      if (VERBOSE >= 3) {
        console(" ERROR opening file \"" + path + "\"");
        console(" for run number " + std::to_string(run) + on_runner);
      }
      ierr = 1;
      why("it cannot be opened as a regular file");
      return;
    }
    int run_read = 0;
    bool have_run = read_result_run(unit, run_read);
    // The runner renames its result into place whole, so a retry reads the
    // file again from its first line.
    for (int reread = 1; !have_run && reread < kOpenAttempts; ++reread) {
      UTL_SLEEP(WAIT);
      unit_close(unit);
      if (unit_open(unit, path, FileStatus::kOld, FileAction::kRead) != 0) break;
      have_run = read_result_run(unit, run_read);
    }
    if (!have_run) {
      if (VERBOSE >= 3) {
        console(" ERROR reading from file \"" + path + "\"");
        console(" for run number " + std::to_string(run));
      }
      ierr = 1;
      why("its first line holds no run number");
      console(" Warning: WAIT time may be too small");
      unit_close(unit);
      return;
    }
    if (run_read != run) {
      ierr = 2;
      why("it holds run " + std::to_string(run_read) + " where run " + std::to_string(run) +
          " was sent");
      if (VERBOSE >= 4) {
        console(" Run number (" + std::to_string(run_read) +
                ") read from vrundep.rdy does not match run number " + std::to_string(run));
        console(" -- dependent values not read");
      }
      break;
    }
    if (read_result_values(unit, nextract, values)) break;
    unit_close(unit);
    if (attempt >= kReadAttempts) {
      if (VERBOSE >= 3) {
        console(" ERROR reading from file \"" + path + "\"");
        console(" for run number " + std::to_string(run) + on_runner);
      }
      ierr = 1;
      why("it holds fewer than " + std::to_string(nextract) +
          " simulated values, or one that does not read");
      console(" Warning: WAIT time may be too small");
      return;
    }
    UTL_SLEEP(WAIT);
  }
  bool deleted = PLL_DELETE_FILE(unit, path) == 0;
  for (int retry = 0; !deleted && retry < 10; ++retry) {
    UTL_SLEEP(WAIT);
    deleted = PLL_DELETE_FILE(unit, path) == 0;
  }
  if (!deleted) {
    if (VERBOSE >= 3) {
      console(" ERROR: Can't delete file \"" + path + "\"");
      console(" for run number " + std::to_string(run) + on_runner);
    }
    if (ierr == 0) ierr = 3;
  }
}

}  // namespace kalvorin
