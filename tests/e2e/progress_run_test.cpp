// The progress line of a real run: drawn on a terminal (a pseudo-terminal
// that a small Python helper opens), counting the runs of each job and
// cleared again; nothing at all when standard error is a file; standard
// output and KALVORIN.out the same either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Two adjustable parameters, so that the FORWARD job makes one run and the
// SENSITIVITY job two; each run takes 0.3 s, longer than the shortest time
// between two rewrites of the line, so that every finished run shows.
Problem slow_problem(const std::string& options = "") {
  Problem p;
  p.options = options;
  p.commands = "BEGIN MODEL_COMMAND_LINES\n  COMMAND='sh model.sh'\nEND MODEL_COMMAND_LINES\n";
  p.parameters =
      "BEGIN PARAMETER_DATA\n  PARAMNAME=p STARTVALUE=2 ADJUSTABLE=yes\n"
      "  PARAMNAME=q STARTVALUE=4 ADJUSTABLE=yes\nEND PARAMETER_DATA\n";
  p.template_text = "vtf @\np @p          @\nq @q          @\n";
  p.model_output_text = "";
  p.other_files = {{"model.sh",
                    "sleep 0.3\n"
                    "awk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END { print p + q }' "
                    "m.in > m.out\n"}};
  return p;
}

struct Outputs {
  int exit_status = -1;
  std::string out;     // standard output, clock lines masked
  std::string err;     // what reached standard error (a file or the terminal)
  std::string output;  // KALVORIN.out, clock lines masked
};

const std::string kExe = std::string("'") + KALVORIN_EXE + "' main.in";
const std::string kTerminal =
    std::string("python3 '") + KALVORIN_SOURCE_DIR + "/tests/e2e/run_under_terminal.py' ";

Outputs stderr_to_file() {
  Outputs o;
  ProcessResult run = run_process(kExe + " 2>err.txt");
  o.exit_status = run.exit_status;
  o.out = mask_clock_lines(run.output);
  o.err = read_file("err.txt");
  o.output = mask_clock_lines(read_file("KALVORIN.out"));
  return o;
}

// Standard error on a terminal; standard output there too, or to a file.
Outputs on_terminal(bool stdout_too) {
  Outputs o;
  ProcessResult run = run_process(kTerminal + (stdout_too ? "--stdout-too " : "") +
                                  "terminal.txt " + kExe + (stdout_too ? "" : " >out.txt"));
  o.exit_status = run.exit_status;
  o.out = mask_clock_lines(stdout_too ? run.output : read_file("out.txt"));
  o.err = read_file("terminal.txt");
  o.output = mask_clock_lines(read_file("KALVORIN.out"));
  return o;
}

// What a terminal shows after TEXT: a carriage return goes back to the
// first column, a line end starts the next line, any other character
// overwrites the column it lands in. Trailing blanks are dropped.
std::string screen(const std::string& text) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  std::string shown;
  for (std::string& line : lines) {
    line.erase(line.find_last_not_of(' ') + 1);
    shown += line + "\n";
  }
  return shown;
}

// PARTS must appear in TEXT in this order.
void expect_in_order(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos)
        << "\"" << part << "\" missing after position " << at << " of:\n"
        << text;
    at = found + part.size();
  }
}

TEST(ProgressRun, OnATerminalTheLineCountsTheRunsAndIsClearedAndElsewhereNothingIsWritten) {
  TempDir dir;
  slow_problem().write();
  const Outputs plain = stderr_to_file();
  ASSERT_EQ(plain.exit_status, 0) << plain.out << plain.output;
  EXPECT_EQ(plain.err, "");
  EXPECT_NE(plain.out.find(" Normal termination of KALVORIN\n"), std::string::npos) << plain.out;

  Outputs run = on_terminal(false);
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  expect_in_order(run.err,
                  {"\r FORWARD  0/1 runs  ", "\r FORWARD  1/1 runs  ", "\r SENSITIVITY  0/2 runs  ",
                   "\r SENSITIVITY  1/2 runs  ", "\r SENSITIVITY  2/2 runs  "});
  EXPECT_NE(run.err.find(" left"), std::string::npos) << run.err;
  // Cleared at the end of each job: the terminal shows an empty line.
  EXPECT_EQ(screen(run.err), "\n") << run.err;
  // Standard output and the output file are what they are without the line.
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run.output, plain.output);
}

TEST(ProgressRun, ConsoleLinesOnTheSameTerminalNeverMixWithTheLine) {
  // The default output level, and level 4 with a console line around every
  // model run.
  for (const char* options : {"", "BEGIN OPTIONS\n  VERBOSE=4\nEND OPTIONS\n"}) {
    TempDir dir;
    slow_problem(options).write();
    const Outputs plain = stderr_to_file();
    ASSERT_EQ(plain.exit_status, 0) << plain.out << plain.output;

    Outputs run = on_terminal(true);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("\r SENSITIVITY  2/2 runs  "), std::string::npos) << run.err;
    // The terminal shows the console lines and nothing else.
    EXPECT_EQ(mask_clock_lines(screen(run.err)), screen(plain.out)) << options;
    EXPECT_EQ(run.output, plain.output) << options;
  }
}

}  // namespace
}  // namespace kalvorin::testing

namespace kalvorin::testing {
namespace {

// A model run of 2.5 s must not look hung: the line is redrawn while it
// goes on, with the elapsed time moving, before the run has finished.
TEST(ProgressRun, TheLineTicksDuringOneSlowRun) {
  TempDir dir;
  Problem p = slow_problem();
  p.parameters = "BEGIN PARAMETER_DATA\n  PARAMNAME=p STARTVALUE=2\n"
                 "  PARAMNAME=q STARTVALUE=4\nEND PARAMETER_DATA\n";
  p.other_files[0].second.replace(0, std::string("sleep 0.3").size(), "sleep 2.5");
  p.write();
  const Outputs plain = stderr_to_file();
  ASSERT_EQ(plain.exit_status, 0) << plain.out << plain.output;
  const Outputs run = on_terminal(false);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  expect_in_order(run.err,
                  {"\r FORWARD  0/1 runs  0:00 elapsed", "\r FORWARD  0/1 runs  0:01 elapsed",
                   "\r FORWARD  0/1 runs  0:02 elapsed", "\r FORWARD  1/1 runs  "});
  EXPECT_EQ(screen(run.err), "\n") << run.err;
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run.output, plain.output);
}

}  // namespace
}  // namespace kalvorin::testing
