// kalvorin --check: the whole input read as a run reads it, no model run,
// no result file, KALVORIN.out neither created nor changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_util.h"
#include "platform/units.h"

namespace kalvorin::testing {
namespace {

// The model counts its runs in runs.txt.
Problem counting_problem(const std::string& parameters) {
  Problem p;
  p.commands =
      "BEGIN MODEL_COMMAND_LINES\n  COMMAND='cp m.model m.out; echo run >> runs.txt'\n"
      "END MODEL_COMMAND_LINES\n";
  p.parameters = parameters;
  return p;
}

int lines_of(const std::string& path) {
  return file_exists(path) ? static_cast<int>(read_lines(path).size()) : 0;
}

// The summary's count of model runs is the number a run then makes.
TEST(CheckRun, SoundProblemGivesOneSummaryLineAndRunsNoModel) {
  const struct {
    const char* name;
    std::string parameters;
    std::string summary;
    std::string options = {};
  } cases[] = {
      {"forward differences",
       "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes\n"
       "  PARAMNAME=bb STARTVALUE=2\nEND PARAMETER_DATA\n",
       " Input main.in checked: 1 adjustable parameters, 1 observations used, 2 model runs to "
       "make\n"},
      {"central and forward differences",
       "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes ISENMETHOD=2\n"
       "  PARAMNAME=bb STARTVALUE=2 ADJUSTABLE=yes\nEND PARAMETER_DATA\n",
       " Input main.in checked: 2 adjustable parameters, 1 observations used, 4 model runs to "
       "make\n"},
      {"nothing adjustable",
       "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1\n  PARAMNAME=bb STARTVALUE=2\n"
       "END PARAMETER_DATA\n",
       " Input main.in checked: 0 adjustable parameters, 1 observations used, 1 model runs to "
       "make\n"},
      // 3 runs of the jobs, then 3 trajectories of 2 + 1 runs.
      {"global screening after the jobs",
       "BEGIN PARAMETER_DATA\n"
       "  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes LOWERBOUND=0.5 UPPERBOUND=2\n"
       "  PARAMNAME=bb STARTVALUE=2 ADJUSTABLE=yes LOWERBOUND=1 UPPERBOUND=4\n"
       "END PARAMETER_DATA\n",
       " Input main.in checked: 2 adjustable parameters, 1 observations used, 12 model runs to "
       "make\n",
       "BEGIN OPTIONS\n  GLOBAL=MORRIS MORRIS_TRAJECTORIES=3\nEND OPTIONS\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p = counting_problem(c.parameters);
    p.options = c.options;
    p.template_text = "vtf @\nvalue @a   @ @bb  @\n";
    p.write();
    write_file("KALVORIN.out", "an earlier run's output\n");
    ProgramRun check = run_kalvorin("--check main.in 2>err.txt");
    EXPECT_EQ(check.exit_status, 0);
    EXPECT_EQ(check.console, c.summary);
    EXPECT_EQ(read_file("err.txt"), "");
    EXPECT_EQ(read_file("KALVORIN.out"), "an earlier run's output\n");
    EXPECT_FALSE(file_exists("runs.txt"));
    EXPECT_FALSE(file_exists("run1._su"));
    EXPECT_FALSE(file_exists("m.in"));

    ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 0) << run.console;
    const std::string runs = c.summary.substr(c.summary.find("used, ") + 6);
    EXPECT_EQ(std::to_string(lines_of("runs.txt")) + " model runs to make\n", runs);
  }
}

TEST(CheckRun, BrokenProblemGivesTheStopMessageOnTheConsole) {
  const struct {
    const char* name;
    std::string input;  // main.in
    std::string console;
  } cases[] = {
      // A stop whose message a run writes only to KALVORIN.out.
      {"no CONTROL_DATA block", "BEGIN OPTIONS\n VERBOSE=1\nEND OPTIONS\n",
       "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
       " CONTROL_DATA block\n"},
      // A stop whose message a run writes to the console.
      {"no input file", "", " File open failed--status =      2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.input.empty()) write_file("main.in", c.input);
    ProgramRun check = run_kalvorin("--check main.in");
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_EQ(check.console, c.console);
    EXPECT_FALSE(file_exists("KALVORIN.out"));
  }

  // A template that names an unknown parameter: the console gets what a run
  // gives, the earlier KALVORIN.out stays.
  TempDir dir;
  Problem p;
  p.template_text = "vtf @\nvalue @zz  @\n";
  ProgramRun run = run_problem(p);
  EXPECT_EQ(run.exit_status, 1);
  write_file("KALVORIN.out", "kept\n");
  ProgramRun check = run_kalvorin("--check main.in");
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_EQ(read_file("KALVORIN.out"), "kept\n");
  EXPECT_NE(check.console.find("\"ZZ\""), std::string::npos) << check.console;
  EXPECT_EQ(check.console, run.console);
}

// Parallel runs are configured and checked, but no runner is looked for or
// written to.
TEST(CheckRun, ParallelBlocksAreCheckedWithoutContactingARunner) {
  TempDir dir;
  make_directory("r1");
  Problem p;
  p.model_output_files +=
      "BEGIN PARALLEL_CONTROL\n  PARALLEL=yes OPERATINGSYSTEM=unix\nEND PARALLEL_CONTROL\n"
      "BEGIN PARALLEL_RUNNERS\n  RUNNERNAME=r1 RUNNERDIR=r1/\nEND PARALLEL_RUNNERS\n";
  p.write();
  ProgramRun check = run_kalvorin("--check main.in");
  EXPECT_EQ(check.exit_status, 0);
  EXPECT_EQ(check.console,
            " Input main.in checked: 1 adjustable parameters, 1 observations used, 2 model runs to "
            "make on the runners\n");
  EXPECT_TRUE(std::filesystem::is_empty("r1"));

  p.model_output_files =
      Problem().model_output_files +
      "BEGIN PARALLEL_CONTROL\n  PARALLEL=yes\nEND PARALLEL_CONTROL\n"
      "BEGIN PARALLEL_RUNNERS\n  RUNNERNAME=r1 RUNNERDIR=r1\nEND PARALLEL_RUNNERS\n";
  p.write();
  check = run_kalvorin("--check main.in");
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_NE(check.console.find(
                "\n ERROR: The following directory name does not end in a back slash or forward "
                "slash:\n r1\n"),
            std::string::npos)
      << check.console;
  EXPECT_TRUE(std::filesystem::is_empty("r1"));
}

// A stop that a run reports only in KALVORIN.out: the check's console is
// the message the run's KALVORIN.out ends with, without the echo before it.
TEST(CheckRun, StopsWrittenOnlyToTheOutputFileReachTheConsole) {
  const struct {
    const char* name;
    std::string parameters, observations;
  } cases[] = {
      {"undefined group",
       "BEGIN PARAMETER_DATA\n  PARAMNAME=a STARTVALUE=1 ADJUSTABLE=yes GROUPNAME=nog\n"
       "END PARAMETER_DATA\n",
       Problem().observations},
      {"invalid STATFLAG", Problem().parameters,
       "BEGIN OBSERVATION_DATA\n  OBSNAME=o1 OBSVALUE=1.5 STATISTIC=0.5 STATFLAG=XX\n"
       "END OBSERVATION_DATA\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    p.parameters = c.parameters;
    p.observations = c.observations;
    p.write();
    const ProgramRun check = run_kalvorin("--check main.in");
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_NE(check.console.find("ERROR"), std::string::npos) << check.console;
    const ProgramRun run = run_kalvorin("main.in");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(ends_with(run.output, check.console)) << check.console << "\n" << run.output;
    // Nothing of the echo ahead of the failing step.
    EXPECT_EQ(check.console.find("OBSERVATIONS"), std::string::npos) << check.console;
    EXPECT_EQ(check.console.find("ECHO MODEL COMMAND LINES"), std::string::npos) << check.console;
  }
}

TEST(CheckRun, NeedsTheFileAsItsOneArgument) {
  TempDir dir;
  for (const char* arguments : {"--check", "--check a b"}) {
    SCOPED_TRACE(arguments);
    ProgramRun check = run_kalvorin(arguments);
    EXPECT_EQ(check.exit_status, 2);
    EXPECT_EQ(check.console, "");
    EXPECT_EQ(check.errors,
              "kalvorin: --check needs the input file as its one argument (kalvorin --check "
              "FILE)\n");
    EXPECT_FALSE(file_exists("KALVORIN.out"));
  }
}

}  // namespace
}  // namespace kalvorin::testing

namespace kalvorin::testing {
namespace {

// The echo goes to a temporary file that is gone when the check ends, after
// a sound input and after a stop alike.
TEST(CheckRun, TheEchoFileIsRemoved) {
  TempDir dir;
  make_directory("tmp");
  Problem p;
  p.write();
  const std::string check =
      "TMPDIR=\"$PWD/tmp\" '" + std::string(KALVORIN_EXE) + "' --check main.in";
  EXPECT_EQ(run_process(check).exit_status, 0);
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));
  write_file("main.in", "BEGIN OPTIONS\nEND OPTIONS\n");
  EXPECT_EQ(run_process(check).exit_status, 1);
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));

  // The echo is made where TMPDIR says: where no file can be made, the
  // check says so and stops.
  write_file("not-a-directory", "");
  const ProcessResult nowhere = run_process("TMPDIR=\"$PWD/not-a-directory\" '" +
                                            std::string(KALVORIN_EXE) + "' --check main.in");
  EXPECT_EQ(nowhere.exit_status, 1);
  EXPECT_EQ(nowhere.output,
            "kalvorin: error: cannot create a temporary file for the echo of the check\n");
  EXPECT_FALSE(file_exists("KALVORIN.out"));
}

TEST(CheckRun, HelpListsTheCheckAndPointsToTheKeywordReference) {
  TempDir dir;
  ProcessResult run = run_process(std::string("'") + KALVORIN_EXE + "' --help");
  EXPECT_EQ(run.exit_status, 0);
  for (const char* part : {"       kalvorin --check INPUT_FILE\n", "docs/keywords.md"})
    EXPECT_NE(run.output.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace kalvorin::testing
