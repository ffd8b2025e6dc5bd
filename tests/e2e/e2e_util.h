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
inline ProgramRun run_kalvorin(const std::string& arguments,
                               const std::string& console_input = "") {
  ProgramRun run;
  ProcessResult result =
      run_process(std::string("'") + KALVORIN_EXE + "' " + arguments, console_input);
  run.exit_status = result.exit_status;
  run.console = mask_clock_lines(result.output);
  run.output = mask_clock_lines(read_file("KALVORIN.out"));
  return run;
}

// The two banner lines every KALVORIN.out begins with.
inline std::string banner() {
  return std::string(20, ' ') + "Output from program KALVORIN\n" + std::string(80, '-') + "\n";
}

// The header and underline of the parameter tables, up to the columns in
// which the two tables differ.
inline const char* const kParameterHeader =
    " Param. name     Group          Value       Lower bound    Upper bound   ";
inline const char* const kParameterUnderline =
    " ------------ ------------  -------------  -------------  -------------  ";

// The heading, header and underline of the parameter table and of the
// adjustable-parameter table, with the empty lines before the heading.
inline std::string parameter_table_head() {
  return std::string("\n\n PARAMETER INFORMATION:\n") + kParameterHeader +
         "Adj.?  Assigned?  LN    BSCAL\n" + kParameterUnderline +
         "-----  ---------  --  ----------\n";
}
inline std::string adjustable_table_head() {
  return std::string("\n\n INFORMATION FOR ADJUSTABLE PARAMETERS:\n") + kParameterHeader +
         "Par. no.  LN    BSCAL\n" + kParameterUnderline + "--------  --  ----------\n";
}

// A row of either parameter table: name and group in 12 columns each, then
// the other fields as written.
inline std::string parameter_row(const std::string& name, const std::string& group,
                                 const std::string& fields) {
  auto column = [](std::string text) {
    text.resize(12, ' ');
    return text;
  };
  return " " + column(name) + " " + column(group) + fields + "\n";
}

// G13.6 of the largest double and G10.3 of the smallest normal double, the
// defaults of the parameter tables.
inline const std::string kBig = " 0.179769+309";
inline const std::string kTiny = " 0.223-307";

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_E2E_UTIL_H_
