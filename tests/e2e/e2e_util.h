// Running the real kalvorin executable in a scratch directory.
#ifndef KALVORIN_TESTS_E2E_E2E_UTIL_H_
#define KALVORIN_TESTS_E2E_E2E_UTIL_H_

#include <string>

#include "test_util.h"

namespace kalvorin::testing {

struct ProgramRun {
  int exit_status = -1;
  std::string console;  // standard output and error
  std::string output;   // KALVORIN.out, with the clock lines masked
};

// Runs kalvorin in the current directory with `arguments` (already quoted
// for the shell) and `console_input` on its standard input.
inline ProgramRun run_kalvorin(const std::string& arguments, const std::string& console_input = "") {
  ProgramRun run;
  ProcessResult result = run_process(std::string("'") + KALVORIN_EXE + "' " + arguments, console_input);
  run.exit_status = result.exit_status;
  run.console = mask_clock_lines(result.output);
  run.output = mask_clock_lines(read_file("KALVORIN.out"));
  return run;
}

// The two banner lines every KALVORIN.out begins with.
inline std::string banner() {
  return std::string(20, ' ') + "Output from program KALVORIN\n" + std::string(80, '-') + "\n";
}

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_E2E_UTIL_H_
