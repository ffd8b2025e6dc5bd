// Running the real kalvorin executable in a scratch directory.
#ifndef KALVORIN_TESTS_E2E_E2E_UTIL_H_
#define KALVORIN_TESTS_E2E_E2E_UTIL_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace kalvorin::testing {

struct ProgramRun {
  int exit_status = -1;
  std::string console;  // standard output
  std::string errors;   // standard error: the diagnostics beside the layouts
  std::string output;   // KALVORIN.out, with the clock lines masked
};

// Runs kalvorin in the current directory with `arguments` (already quoted
// for the shell) and `console_input` on its standard input.
inline ProgramRun run_kalvorin(const std::string& arguments,
                               const std::string& console_input = "") {
  ProgramRun run;
  // In a subshell, so that a redirection among ARGUMENTS still wins.
  ProcessResult result = run_process(
      std::string("('") + KALVORIN_EXE + "' " + arguments + ") 2>.stderr", console_input);
  run.exit_status = result.exit_status;
  run.errors = read_file(".stderr");
  std::remove(".stderr");
  run.console = mask_clock_lines(result.output);
  run.output = mask_clock_lines(read_file("KALVORIN.out"));
  return run;
}

// The warning lines of ERRORS (standard error), in order.
inline std::string warning_lines(const std::string& errors) {
  std::string warnings;
  for (std::size_t at = 0; at < errors.size();) {
    std::size_t end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    if (errors.compare(at, 18, "kalvorin: warning:") == 0) warnings += errors.substr(at, end - at);
    at = end;
  }
  return warnings;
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

// A small complete problem: every block that the program reads before the
// sensitivity set-up, with one template and one instruction file. A test
// replaces the parts it is about.
struct Problem {
  std::string options;  // blocks before CONTROL_DATA
  // The model writes m.out again from m.model on every run.
  std::string commands =
      "BEGIN MODEL_COMMAND_LINES\n  COMMAND='cp m.model m.out'\nEND MODEL_COMMAND_LINES\n";
  std::string parameters =
      "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes\n"
      "  PARAMNAME=bb STARTVALUE=2\nEND PARAMETER_DATA\n";
  std::string observations =
      "BEGIN OBSERVATION_DATA\n  OBSNAME=o1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=SD\n"
      "END OBSERVATION_DATA\n";
  std::string model_input_files =
      "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n";
  std::string model_output_files =
      "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\n"
      "END MODEL_OUTPUT_FILES\n";
  std::string template_text = "vtf @\nvalue @a   @\n";  // m.tpl
  std::string instruction_text = "vif @\nl1 !o1!\n";    // m.ins
  // m.out as the model writes it (from m.model, written beside it).
  std::string model_output_text = "1.5\n";
  std::vector<std::pair<std::string, std::string>> other_files;

  // Writes main.in and the files it names into the current directory.
  void write() const {
    write_file("main.in", options + "BEGIN CONTROL_DATA\n  OUTNAME=run1\nEND CONTROL_DATA\n" +
                              commands + parameters + observations + model_input_files +
                              model_output_files);
    write_file("m.tpl", template_text);
    write_file("m.ins", instruction_text);
    write_file("m.out", model_output_text);
    write_file("m.model", model_output_text);
    for (const auto& [name, text] : other_files) write_file(name, text);
  }
};

// Writes PROBLEM into the current directory and runs kalvorin on it.
inline ProgramRun run_problem(const Problem& problem) {
  problem.write();
  return run_kalvorin("main.in");
}

// The echo of the default MODEL_OUTPUT_FILES block at VERBOSE 3, the last
// lines of KALVORIN.out when a later check of the model files stops the run.
inline std::string default_output_files_echo() {
  return "\n\n MODEL-OUTPUT AND CORRESPONDING INSTRUCTION FILES:\n\n"
         " Model-output file: m.out   Instruction file: m.ins   Category: 0     \n";
}

// The line with which the control loop starts, after every input is read.
inline const char* const kFirstJobLine = "\n Job of current iteration of Control Loop is: ";

// KALVORIN.out up to the start of the control loop (all of it when the loop
// was not reached).
inline std::string before_control_loop(const std::string& output) {
  return output.substr(0, output.find(kFirstJobLine));
}

inline bool reached_control_loop(const ProgramRun& run) {
  return run.output.find(kFirstJobLine) != std::string::npos;
}

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A stop: exit status 1, KALVORIN.out ending with OUTPUT_TAIL and the
// console showing exactly CONSOLE.
inline void expect_stop(const ProgramRun& run, const std::string& output_tail,
                        const std::string& console) {
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(ends_with(run.output, output_tail)) << "KALVORIN.out:\n"
                                                  << run.output << "\nexpected to end with:\n"
                                                  << output_tail;
  EXPECT_EQ(run.console, console);
}

// The sensitivities of the "_su" file, by observation name: the values of a
// row, in parameter order.
inline std::vector<std::pair<std::string, std::vector<double>>> read_su(const std::string& file) {
  std::vector<std::pair<std::string, std::vector<double>>> rows;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    int symbol = 0;
    words >> name >> symbol;
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    rows.emplace_back(name, values);
  }
  return rows;
}

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_E2E_UTIL_H_
