/*
 * Runs UTL_GETARG over a table of argument numbers against a command line with one argument,
 * comparing the argument received and the console text.
 */
#include "driver/getarg.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "platform/args.h"
#include "platform/console.h"
#include "test_util.h"

namespace kalvorin {
namespace {

TEST(GetArg, ArgumentNumbersBelowOneTakeTheFirstWithAWarning) {
  testing::reset_program_state();
  char program[] = "kalvorin";
  char first[] = "main.in";
  char* argv[] = {program, first};
  args_set(2, argv);
  struct Case {
    int verbose;
    std::optional<int> narg;
    const char* arg;
    const char* console;
  };
  const Case cases[] = {
      {3, {}, "main.in", ""},
      {3, 2, "", ""},
      {3, 0, "main.in",
       " Warning: Argument NARG of UTL_GETARG is less than 1, using default value 1\n"},
      {0, -4, "main.in", ""},
  };
  for (const Case& c : cases) {
    VERBOSE = c.verbose;
    // Number 2 has no argument, and the old text shows that ARG is blanked.
    std::string arg = "stale";
    ::testing::internal::CaptureStdout();
    UTL_GETARG(arg, c.narg);
    console_flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(arg, c.arg);
  }
  // The argument pointers lead to local arrays, so they are dropped before those go out of scope.
  args_set(0, nullptr);
  testing::reset_program_state();
}

}  // namespace
}  // namespace kalvorin
