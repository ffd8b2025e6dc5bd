// The start of a run: the input file name, the banner and the stops that
// come before any block is read.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

TEST(Startup, NoInputFileNameStopsAfterThePrompt) {
  TempDir dir;
  for (const char* arguments : {"", "''"}) {
    ProgramRun run = run_kalvorin(arguments, "\n");
    EXPECT_EQ(run.exit_status, 1) << arguments;
    EXPECT_EQ(run.console, " Enter name of input file:\n\n No input file entered\n") << arguments;
    EXPECT_EQ(run.output, banner());
  }
}

TEST(Startup, NameTypedAtThePromptIsUsed) {
  TempDir dir;
  write_file("typed.in", "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n");
  ProgramRun run = run_kalvorin("", "typed.in\n");
  EXPECT_NE(run.output.find(" Reading input from file: typed.in\n"), std::string::npos) << run.output;
}

TEST(Startup, InputFileThatCannotBeOpened) {
  TempDir dir;
  make_directory("adir");
  struct Case {
    const char* argument;
    const char* console;
  };
  const Case cases[] = {
      {"missing.in", " File open failed--status =      2\n"},
      {"adir", " File open failed--status =     21\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_kalvorin(c.argument);
    EXPECT_EQ(run.exit_status, 1) << c.argument;
    EXPECT_EQ(run.console, c.console) << c.argument;
    EXPECT_EQ(run.output, banner()) << c.argument;
  }
}

}  // namespace
}  // namespace kalvorin::testing
