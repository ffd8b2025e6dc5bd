// Which argument turns the program into an answer, and what each answer
// writes.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env.h"

namespace kalvorin {
namespace {

TEST(CommandLine, TheFirstArgumentThatBeginsWithTwoDashesDecides) {
  struct Case {
    std::vector<const char*> argv;
    InfoOption option;
    const char* argument;
  };
  const Case cases[] = {
      {{"kalvorin"}, InfoOption::kNone, ""},
      {{"kalvorin", "main.in"}, InfoOption::kNone, ""},
      {{"kalvorin", "--help"}, InfoOption::kHelp, "--help"},
      {{"kalvorin", "--version"}, InfoOption::kVersion, "--version"},
      {{"kalvorin", "--verbose"}, InfoOption::kUnknown, "--verbose"},
      // File names, not options.
      {{"kalvorin", "./--help"}, InfoOption::kNone, ""},
      {{"kalvorin", "-h"}, InfoOption::kNone, ""},
      {{"kalvorin", " --help"}, InfoOption::kNone, ""},
      // Options are spelled exactly; "--" alone ends nothing here.
      {{"kalvorin", "--HELP"}, InfoOption::kUnknown, "--HELP"},
      {{"kalvorin", "--help=yes"}, InfoOption::kUnknown, "--help=yes"},
      {{"kalvorin", "--"}, InfoOption::kUnknown, "--"},
      // A later argument counts too, so that it is not silently ignored.
      {{"kalvorin", "main.in", "--vrsion"}, InfoOption::kUnknown, "--vrsion"},
      {{"kalvorin", "--version", "--x"}, InfoOption::kVersion, "--version"},
      {{"kalvorin", "--x", "--help"}, InfoOption::kUnknown, "--x"},
  };
  for (const Case& c : cases) {
    // These lists have no null pointer after the last argument, as a real main's argv has, so
    // check_arguments must go by argc alone.
    ArgumentCheck check = check_arguments(static_cast<int>(c.argv.size()), c.argv.data());
    // The label is the first argument, which is not always the one that decides: the case with
    // "--vrsion" is shown as "main.in".
    std::string shown = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(check.option, c.option) << shown;
    EXPECT_EQ(check.argument, c.argument) << shown;
  }
}

// What one call leaves behind: its status, which is empty when the program is to run, and the text
// caught from each of the two streams.
struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Answer answer(std::vector<const char*> argv, std::string_view usage) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both objects are made after the capture has begun, so anything they write counts as output
  // too. The environment comes first because the context is built on it and must be destroyed
  // before it.
  SystemEnv system;
  RunContext ctx(system);
  Answer a;
  a.status = handle_info_options(ctx, static_cast<int>(argv.size()), argv.data(), usage);
  // The streams are read back while ctx still exists, so the checks see what was written by the
  // time handle_info_options returned, not what a destructor might add.
  a.err = ::testing::internal::GetCapturedStderr();
  a.out = ::testing::internal::GetCapturedStdout();
  return a;
}

// What another main (the runner's) gets with its own usage text.
TEST(CommandLine, AnswersWithTheCallersUsageText) {
  const char* usage = "Usage: kalvorin-runner\n\nRuns models for kalvorin.\n";
  Answer help = answer({"/opt/bin/kalvorin-runner", "--help"}, usage);
  EXPECT_EQ(help.status, 0);
  // An exact match shows that the closing newline is neither lost nor doubled and that the blank
  // line inside the text survives.
  EXPECT_EQ(help.out, usage);
  EXPECT_EQ(help.err, "");

  Answer version = answer({"kalvorin-runner", "--version"}, usage);
  EXPECT_EQ(version.status, 0);
  // The version line carries the program's fixed name, not the command typed, which here is
  // kalvorin-runner.
  EXPECT_EQ(version.out, "KALVORIN 0.1.0\n");

  // The directory is there to be cut off: the message must name the bare command in both places.
  Answer unknown = answer({"/opt/bin/kalvorin-runner", "--stop"}, usage);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "kalvorin-runner: unknown option \"--stop\" (see kalvorin-runner --help; name a file "
            "that begins with -- as ./--stop)\n");

  Answer run = answer({"kalvorin-runner"}, usage);
  EXPECT_EQ(run.status, std::nullopt);
  // Joining the two texts checks in one line that both streams stayed empty.
  EXPECT_EQ(run.out + run.err, "");
}

}  // namespace
}  // namespace kalvorin
