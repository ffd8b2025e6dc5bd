// The options that answer without running, and a file named like an option.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"
#include "platform/units.h"

namespace kalvorin::testing {
namespace {

// Planted as KALVORIN.out before a run; finding exactly this text afterwards shows that the file
// was neither truncated nor appended to.
const std::string kEarlierOutput = "results of an earlier run\n";

// Each case runs twice, each time in a fresh directory: once with an earlier KALVORIN.out, whose
// text must survive, and once without, where none may appear.
TEST(CommandLine, OptionsAnswerWithoutTouchingTheOutputFile) {
  struct Case {
    const char* arguments;
    int exit_status;
    const char* out;  // standard output, or its beginning for --help
    const char* err;  // standard error
  };
  const Case cases[] = {
      {"--help", 0, "Usage: kalvorin [INPUT_FILE]\n", ""},
      {"--version", 0, "KALVORIN 0.1.0\n", ""},
      {"--verbose=5", 2, "",
       "kalvorin: unknown option \"--verbose=5\" (see kalvorin --help; name a file that begins "
       "with -- as ./--verbose=5)\n"},
      // The input file first: the option is still refused.
      {"main.in --hlep", 2, "",
       "kalvorin: unknown option \"--hlep\" (see kalvorin --help; name a file that begins with "
       "-- as ./--hlep)\n"},
  };
  for (bool earlier_output : {true, false}) {
    for (const Case& c : cases) {
      TempDir dir;
      // With main.in present, the "main.in --hlep" case cannot fail merely because its input file
      // is missing.
      write_file("main.in", "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n");
      if (earlier_output) write_file("KALVORIN.out", kEarlierOutput);
      // The single quotes keep a program path with spaces one shell word. Sending standard error
      // to err.txt keeps it out of run.output, so each stream is compared on its own.
      ProcessResult run =
          run_process(std::string("'") + KALVORIN_EXE + "' " + c.arguments + " 2>err.txt");
      EXPECT_EQ(run.exit_status, c.exit_status) << c.arguments;
      const std::string out = c.out;
      // Help is compared only over the length of the expected first line, so the text below it can
      // change freely. The other cases need an exact match, which for a refused option means an
      // empty standard output.
      if (out.starts_with("Usage:"))
        EXPECT_EQ(run.output.substr(0, out.size()), out) << run.output;
      else
        EXPECT_EQ(run.output, out) << c.arguments;
      EXPECT_EQ(read_file("err.txt"), c.err) << c.arguments;
      if (earlier_output)
        EXPECT_EQ(read_file("KALVORIN.out"), kEarlierOutput) << c.arguments;
      else
        EXPECT_FALSE(file_exists("KALVORIN.out")) << c.arguments;
    }
  }
}

// The runner answers the same options and leaves its directory alone: no
// announcement is made.
TEST(CommandLine, TheRunnerAnswersTheSameOptions) {
  struct Case {
    const char* arguments;
    int exit_status;
    const char* out_start;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: kalvorin-runner [runner directory]\n"},
      {"--version", 0, "KALVORIN 0.1.0\n"},
      {"--stop", 2, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProcessResult run =
        run_process(std::string("'") + KALVORIN_RUNNER_EXE + "' " + c.arguments + " 2>err.txt");
    EXPECT_EQ(run.exit_status, c.exit_status) << c.arguments;
    // An empty out_start compares zero characters, so the "--stop" case rests on its exit status
    // and err.txt.
    EXPECT_EQ(run.output.substr(0, std::string(c.out_start).size()), c.out_start) << run.output;
    // The expected message names "--stop" literally, so another case with status 2 would need its
    // own text here.
    if (c.exit_status == 2) {
      EXPECT_NE(read_file("err.txt").find("kalvorin-runner: unknown option \"--stop\""),
                std::string::npos);
    }
    EXPECT_FALSE(file_exists("vrunner.rdy")) << c.arguments;
  }
}

TEST(CommandLine, HelpNamesTheResultsTheExitStatusesAndTheExtraOptions) {
  TempDir dir;
  ProcessResult run = run_process(std::string("'") + KALVORIN_EXE + "' --help");
  // Each part may stand anywhere in the help, in any order. The option parts include the
  // indentation and the default, so a changed default in the help text fails here.
  for (const char* part :
       {"KALVORIN.out", "_su", "0 after normal termination", "1 after a stop", "2 after an",
        "  REPORT  logical, default YES: ", "  RESUME  logical, default NO: ",
        "  GLOBAL  text, default NONE: MORRIS runs a global screening", "  MORRIS_TRAJECTORIES  integer, default 10: ",
        "  MORRIS_LEVELS  integer, default 4: ", "  SEED    integer, default 1: ", "README.md"})
    EXPECT_NE(run.output.find(part), std::string::npos) << part;
}

// The leading "./" means the argument no longer begins with "--", although the file's own name is
// exactly that of an option.
TEST(CommandLine, AFileNamedLikeAnOptionIsReadThroughItsPath) {
  TempDir dir;
  write_file("--help", "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n");
  ProgramRun run = run_kalvorin("./--help");
  // The path echoed as the input file shows that the argument was taken as a file, and the missing
  // usage text that it was not also answered as an option.
  EXPECT_NE(run.output.find(" Reading input from file: ./--help\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.console.find("Usage:"), std::string::npos) << run.console;
}

}  // namespace
}  // namespace kalvorin::testing
