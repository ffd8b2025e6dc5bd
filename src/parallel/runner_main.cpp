// kalvorin-runner: makes the model runs that a dispatching KALVORIN sends.
// Works in its current directory, or in the directory named by its one
// argument. Exit status 0 after a stop signal, 1 after a failure.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "base/run_context.h"
#include "base/stop.h"
#include "cli/command_line.h"
#include "parallel/runner.h"
#include "platform/args.h"
#include "platform/env.h"
#include "platform/file_checks.h"

namespace {

const char* const kRunnerUsage =
    "Usage: kalvorin-runner [runner directory]\n"
    "\n"
    "Makes the model runs that a KALVORIN dispatcher sends, in the runner directory\n"
    "(the current directory when none is named), until the dispatcher tells it to\n"
    "stop. The directory holds what the model needs; only its owner may write into\n"
    "it, since the commands of the runs arrive as files there. The console shows\n"
    "what the runner does.\n"
    "\n"
    "Exit status: 0 after a stop signal, 1 after a failure (its message is left for\n"
    "the dispatcher in vrunfail.fin), 2 for an unknown option.\n"
    "\n"
    "Options: --help (this text), --version.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace kalvorin;
  SystemEnv system;
  RunContext ctx(system);
  ctx.diagnostic_tag = kRunnerProgramTag;
  if (std::optional<int> status = handle_info_options(ctx, argc, argv, kRunnerUsage)) {
    return *status;
  }
  if (argc > 2) {
    ctx.console.write_line(" Usage: kalvorin-runner [runner directory]");
    return 1;
  }
  ctx.arguments = program_arguments(argc, argv);
  const std::string directory = argument(ctx.arguments, 1);
  if (argc == 2 && !ctx.env().change_directory(directory)) {
    ctx.console.write_line(" Cannot work in directory \"" + directory + "\"");
    return 1;
  }
  if (writable_by_others(".")) {
    const std::string dir = argc == 2 ? argv[1] : ".";
    write_warning(ctx,
                  "the runner directory \"" + dir +
                      "\" can be written by group or others, who can then make this runner run "
                      "commands; make it the owner's alone (chmod go-w)");
  }
  // A runner's console usually goes to a log file; line by line, it shows
  // what the runner is doing while it does it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  RunnerState runner;
  try {
    runner_main_sequence(ctx, runner);
  } catch (const StopRequest&) {
  } catch (const std::exception& failure) {
    ctx.console.write_line(std::string(" Unexpected failure: ") + failure.what());
  }
  // A stop that did not come through the runner's own stop still has to
  // reach the dispatcher as a failure.
  if (!runner.stopped_on_error && !runner.stopped) {
    try {
      PLL_RUNNER_STOP(ctx, runner, true);
    } catch (const StopRequest&) {
    }
  }
  ctx.units.close_all();
  ctx.console.flush();
  return runner.stopped_on_error ? 1 : 0;
}
