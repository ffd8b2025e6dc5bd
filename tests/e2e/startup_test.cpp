// The start of a run: the input file name, the banner and the stops that
// come before any block is read.
#include <gtest/gtest.h>

#include <filesystem>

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

// Creating the output file first would destroy an input file that is that
// same file, by whatever path or link it is named.
TEST(Startup, InputFileThatIsTheOutputFileIsRefusedAndKept) {
  TempDir dir;
  const std::string text = "BEGIN CONTROL_DATA\nEND CONTROL_DATA\n";
  for (const char* argument : {"KALVORIN.out", "./KALVORIN.out", "hard.in", "soft.in"}) {
    write_file("KALVORIN.out", text);
    std::filesystem::remove("hard.in");
    std::filesystem::remove("soft.in");
    std::filesystem::create_hard_link("KALVORIN.out", "hard.in");
    std::filesystem::create_symlink("KALVORIN.out", "soft.in");
    ProgramRun run = run_kalvorin(argument);
    EXPECT_EQ(run.exit_status, 1) << argument;
    EXPECT_EQ(run.console, std::string("\n ERROR: Input file \"") + argument +
                               "\" is the main output file KALVORIN.out, which the run would "
                               "overwrite; give the input file another name\n")
        << argument;
    EXPECT_EQ(read_file("KALVORIN.out"), text) << argument;
  }
  // A name typed at the prompt is checked the same way.
  ProgramRun typed = run_kalvorin("", "./KALVORIN.out\n");
  EXPECT_EQ(typed.exit_status, 1);
  EXPECT_EQ(
      typed.console,
      " Enter name of input file:\n\n ERROR: Input file \"./KALVORIN.out\" is the main output "
      "file KALVORIN.out, which the run would overwrite; give the input file another name\n");
  EXPECT_EQ(read_file("KALVORIN.out"), text);
  // A copy is another file: it is read, and KALVORIN.out is replaced.
  write_file("copy.in", text);
  ProgramRun run = run_kalvorin("copy.in");
  EXPECT_NE(run.output.find(" Reading input from file: copy.in\n"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace kalvorin::testing
