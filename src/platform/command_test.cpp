#include "platform/command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "test_util.h"

namespace kalvorin {
namespace {

using Ending = CommandStatus::Ending;

// Real commands, so that the statuses are the system's own wait statuses.
TEST(CommandTest, EndingsOfRealCommandsAreDecoded) {
  struct Case {
    const char* command;
    Ending ending;
    int number;
    bool failed;
    std::string described;
  };
  const Case cases[] = {
      {"true", Ending::kExited, 0, false, "exit status 0"},
      {"exit 3", Ending::kExited, 3, true, "exit status 3"},
      // The shell kills itself: no exit status at all.
      {"kill -TERM $$", Ending::kSignalled, SIGTERM, true, "signal 15 (Terminated)"},
      // A shell that outlives its model reports the model's signal this way.
      {"exit 137", Ending::kExited, 137, true,
       "exit status 137, as a shell reports signal 9 (Killed)"},
      {"exit 255", Ending::kExited, 255, true, "exit status 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandStatus status = run_command(c.command);
    EXPECT_EQ(status.ending, c.ending);
    EXPECT_EQ(status.number, c.number);
    EXPECT_TRUE(status.started());
    EXPECT_EQ(status.failed(), c.failed);
    EXPECT_EQ(describe_command_status(status), c.described);
  }
  const CommandStatus not_started{Ending::kNotStarted, 0};
  EXPECT_TRUE(not_started.failed());
  EXPECT_EQ(describe_command_status(not_started), "could not be started");
}

TEST(CommandTest, WaitingTicksOnlyWhileTheCommandRuns) {
  int ticks = 0;
  const auto tick = [&ticks] { ++ticks; };
  EXPECT_FALSE(run_command("exit 0", tick).failed());
  EXPECT_EQ(ticks, 0);
  // 2.5 s: ticks at about 1 s and 2 s, and the status still comes back.
  const CommandStatus status = run_command("sleep 2.5; exit 4", tick);
  EXPECT_EQ(status.number, 4);
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 3);
}

}  // namespace
}  // namespace kalvorin
