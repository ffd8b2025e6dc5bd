// kalvorin-runner: makes the model runs that a dispatching KALVORIN sends.
// Works in its current directory, or in the directory named by its one
// argument. Exit status 0 after a stop signal, 1 after a failure.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "base/stop.h"
#include "parallel/runner.h"
#include "platform/console.h"
#include "platform/units.h"

int main(int argc, char** argv) {
  using namespace kalvorin;
  if (argc > 2) {
    console_write_line(" Usage: kalvorin-runner [runner directory]");
    return 1;
  }
  if (argc == 2 && chdir(argv[1]) != 0) {
    console_write_line(std::string(" Cannot work in directory \"") + argv[1] + "\"");
    return 1;
  }
  // A runner's console usually goes to a log file; line by line, it shows
  // what the runner is doing while it does it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    runner_main_sequence();
  } catch (const StopRequest&) {
  } catch (const std::exception& failure) {
    console_write_line(std::string(" Unexpected failure: ") + failure.what());
  }
  // A stop that did not come through the runner's own stop still has to
  // reach the dispatcher as a failure.
  if (!runner_state().stopped_on_error && !runner_state().stopped) {
    try {
      PLL_RUNNER_STOP(true);
    } catch (const StopRequest&) {
    }
  }
  unit_close_all();
  console_flush();
  return runner_state().stopped_on_error ? 1 : 0;
}
