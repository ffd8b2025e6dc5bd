// The start and the normal end of a run, and the process entry that turns
// every stop into the exit status once all units are closed.
#include "driver/program.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "cli/command_line.h"
#include "cli/usage.h"
#include "driver/control_loop.h"
#include "driver/getarg.h"
#include "driver/initialisation.h"
#include "driver/journal_runs.h"
#include "driver/morris_job.h"
#include "driver/parallel_runs.h"
#include "driver/problem_check.h"
#include "driver/run_end_time.h"
#include "driver/run_state.h"
#include "driver/serial_runs.h"
#include "input/block_reader.h"
#include "input/number_format.h"
#include "parallel/dispatcher.h"
#include "platform/args.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/file_lock.h"
#include "platform/output.h"
#include "platform/units.h"
#include "progress/progress.h"

namespace kalvorin {
namespace {

// The same file by identity, so a hard link or another path to it counts.
bool is_same_file(RunContext& ctx, const std::string& a, const std::string& b) {
  return ctx.env().same_file(a, b);
}

// A failure that arrives as an exception other than a stop: its message goes
// where a stop's would, the main output file (when it is open) and the
// console.
void report_failure(RunContext& ctx, std::string_view message) {
  if (ctx.units.is_open(IOUT)) {
    write_line(ctx, IOUT, "");
    write_line(ctx, IOUT, message);
  }
  ctx.console.write_line(message);
}

// NAME as a diagnostic line can show it: control characters as '?', and
// no more than a line's worth.
std::string shown_name(std::string name) {
  constexpr std::size_t kShown = 200;
  if (name.size() > kShown) name = name.substr(0, kShown) + "...";
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "\"" + name + "\"";
}

// The stop's message went only to the main output file NAME, as its last
// message LAST, if no console line has followed that message's start: the
// console then gets it too, on standard error, with where to read it.
void report_unseen_stop(RunContext& ctx, const std::string& name, const WrittenMessage& last) {
  if (name.empty() || last.first_line == 0 || ctx.console.line_count() != last.console_lines)
    return;
  write_error_line(
      ctx, last.text + " (see " + name + " from line " + std::to_string(last.first_line) + ")");
}

// Takes the lock of the working folder, where KALVORIN.out and the model's
// files are, before anything is written: a second job there would overwrite
// them while this one reads them. False, with the reason on standard error,
// when the job must stop.
bool lock_working_folder(RunContext& ctx, FileLock& lock, const std::string& name) {
  const FileLock::Result result = lock.take(name);
  if (result == FileLock::Result::kTaken) return true;
  const std::string folder = ctx.env().current_directory();
  if (result == FileLock::Result::kHeldElsewhere) {
    write_error_line(ctx, "another job is running in folder \"" + folder +
                              "\" (it holds the lock file \"" + name +
                              "\"); this one stops without touching any file");
    return false;
  }
  // A folder that no one can write in needs no lock: the job cannot change
  // anything there, and its output file's open tells the user why.
  if (lock.error() == EACCES || lock.error() == EROFS) return true;
  write_error_line(ctx, "cannot take the lock file \"" + name + "\" in folder \"" + folder +
                            "\": " + system_error_text(lock.error()));
  return false;
}

}  // namespace

void run_program(RunContext& ctx, ProgressLine& progress) {
  const ClockReading start_time = clock_now();
  const std::string program = kProgramName;
  const std::string output_name = program + ".out";

  // The name is taken before the output file is created, which would
  // destroy an input file that is that very file.
  std::string input_name;
  UTL_GETARG(ctx, input_name);
  if (is_blank(input_name)) {
    ctx.console.write_line(" Enter name of input file:");
    ctx.console.read_line(input_name);
    if (input_name.size() > 2000) input_name.resize(2000);
  }
  if (!is_blank(input_name) && is_same_file(ctx, trim(input_name), output_name)) {
    UTL_STOP(ctx, " ERROR: Input file \"" + trim(input_name) + "\" is the main output file " +
                      output_name +
                      ", which the run would overwrite; give the input file another name");
  }

  if (int status = ctx.units.open(IOUT, output_name, FileStatus::kReplace, FileAction::kWrite)) {
    ctx.console.write_line(" File open failed--status = " + edit_I(status, 6));
    write_error_line(ctx,
                     "cannot create " + shown_name(output_name) + ": " + open_failure_text(status));
    UTL_STOP(ctx);
  }
  ctx.units.follow_messages(IOUT);
  write_line(ctx, IOUT, std::string(20, ' ') + "Output from program " + program);
  write_line(ctx, IOUT, std::string(80, '-'));

  if (is_blank(input_name)) UTL_STOP(ctx, " No input file entered");
  input_name = trim(input_name);

  if (int status = ctx.units.open(IN, input_name, FileStatus::kOld, FileAction::kRead)) {
    ctx.console.write_line(" File open failed--status = " + edit_I(status, 6));
    write_error_line(
        ctx, "cannot open input file " + shown_name(input_name) + ": " + open_failure_text(status));
    UTL_STOP(ctx);
  }
  write_line(ctx, IOUT, "");
  write_line(ctx, IOUT, " Reading input from file: " + input_name);

  RunState run;
  Problem problem = run_initialisation(ctx, run);
  // The journal's fingerprint is of the input files; the signal files that
  // the runners' start-up reads are none of them.
  RunJournalKeeper journal(ctx, problem, input_name);
  const bool parallel = start_parallel_runs(ctx, run.dispatcher, problem);
  warn_unread_blocks(ctx, IN);
  if (run.input_release) run.input_release->wait();
  {
    SerialRuns serial(ctx, problem, run.sensitivity.interface.derivatives_file, progress);
    ParallelRuns runners(ctx, run.dispatcher, progress);
    JournalRuns journaled(ctx, serial, journal);
    JournalRuns journaled_runners(ctx, runners, journal);
    const RunMakers makers{&journaled, parallel ? &journaled_runners : nullptr, progress};
    run_control_loop(ctx, problem, run.sensitivity, makers, run.dx);
    run_morris_job(ctx, problem, makers);
    journal.remove();
  }
  if (parallel) PLL_STOP_RUNNERS(ctx, run.dispatcher);

  run_clean_up(ctx, run);
  write_line(ctx, IOUT, "");
  write_line(ctx, IOUT, " Normal termination of " + program);
  // No word of success while the output file is unwritten.
  flush_main_output(ctx);
  write_line(ctx, 0, "");
  write_line(ctx, 0, " Normal termination of " + program);
  UTL_RUN_END_TIME(ctx, start_time, IOUT);
  ctx.normal_termination = true;
  UTL_STOP(ctx);
}

int run_in_context(RunContext& ctx) {
  FileLock lock;
  if (!lock_working_folder(ctx, lock, std::string(kProgramName) + ".lock")) return 1;
  ProgressLine progress = terminal_progress_line(ctx.env(), ctx.console);
  try {
    run_program(ctx, progress);
  } catch (const StopRequest&) {
  } catch (const std::bad_alloc&) {
    // Whatever claimed the memory has let it go by now; the message itself
    // needs none.
    report_failure(ctx, " Error: Memory allocation failure -- STOP EXECUTION");
  } catch (const std::exception& failure) {
    // No other path should get here; when one does, keep what was written.
    report_failure(ctx, std::string(" Unexpected failure: ") + failure.what());
  }
  progress.job_finished();
  // Every write, flush and close of the main output file is checked here:
  // a file that could not be written is no success, whatever the run did.
  const std::string output_name = ctx.units.file_name(IOUT);
  const WrittenMessage last = ctx.units.last_message(IOUT);
  const int output_error = ctx.units.finish(IOUT);
  ctx.units.close_all();
  lock.release();
  ctx.console.flush();
  if (output_error != 0) {
    write_error_line(ctx, "cannot write " + shown_name(output_name) + ": " +
                              system_error_text(output_error) + "; the run is not complete");
    return 1;
  }
  if (ctx.normal_termination) return 0;
  report_unseen_stop(ctx, output_name, last);
  return 1;
}

int program_main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--check") return check_main(argc, argv);
  SystemEnv system;
  RunContext ctx(system);
  if (std::optional<int> status = handle_info_options(ctx, argc, argv, program_usage()))
    return *status;
  ctx.arguments = program_arguments(argc, argv);
  return run_in_context(ctx);
}

}  // namespace kalvorin
