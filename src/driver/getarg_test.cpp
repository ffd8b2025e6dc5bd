/*
 * Runs UTL_GETARG over a table of argument numbers and verbosity levels, comparing both the
 * returned text and the captured standard output for each case.
 */
#include "driver/getarg.h"

#include <gtest/gtest.h>

#include "base/run_context.h"
#include "platform/env.h"

namespace kalvorin {
namespace {

TEST(GetArg, ArgumentNumbersBelowOneTakeTheFirstWithAWarning) {
  SystemEnv system;
  RunContext ctx(system);
  ctx.arguments = {"kalvorin", "main.in"};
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
    ctx.VERBOSE = c.verbose;
    // The old text shows that UTL_GETARG overwrites its result: number 2, past the last argument,
    // must give an empty string.
    std::string arg = "stale";
    ::testing::internal::CaptureStdout();
    UTL_GETARG(ctx, arg, c.narg);
    ctx.console.flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(arg, c.arg);
  }
}

}  // namespace
}  // namespace kalvorin
