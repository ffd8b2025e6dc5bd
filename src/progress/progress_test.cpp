// The progress line's text, its rate limit, and how it leaves the terminal.
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_env.h"
#include "platform/console.h"

namespace kalvorin {
namespace {

// The cases sit on both sides of the switches at one minute and one hour. Hours do not roll over
// into days: 90061 seconds are 25 hours, 1 minute and 1 second.
TEST(ProgressFormat, Durations) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{0, "0:00"},       {59.9, "0:59"},    {60, "1:00"},        {3599, "59:59"},
                        {3600, "1:00:00"}, {7300, "2:01:40"}, {90061, "25:01:01"}, {-3, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(format_duration(c.seconds), c.text) << c.seconds;
}

// States that give only four values keep the runner counts at their default of -1, so their lines
// end without the busy and idle part. A count of 0 busy is still shown.
TEST(ProgressFormat, Lines) {
  struct Case {
    ProgressState state;
    const char* text;
  };
  const Case cases[] = {
      // No run finished yet: no estimate.
      {{"FORWARD", 0, 1, 0.4}, " FORWARD  0/1 runs  0:00 elapsed"},
      // 12 s for 3 runs: 4 s a run, 7 runs to go.
      {{"SENSITIVITY", 3, 10, 12.0}, " SENSITIVITY  3/10 runs  0:12 elapsed  0:28 left"},
      // 3650 s a run.
      {{"SENSITIVITY", 2, 3, 7300.0}, " SENSITIVITY  2/3 runs  2:01:40 elapsed  1:00:50 left"},
      // 6.67 s left rounds to 7, 3.33 s to 3.
      {{"SENSITIVITY", 3, 5, 10.0}, " SENSITIVITY  3/5 runs  0:10 elapsed  0:07 left"},
      {{"SENSITIVITY", 3, 4, 10.0}, " SENSITIVITY  3/4 runs  0:10 elapsed  0:03 left"},
      {{"FORWARD&SENS", 4, 4, 10.0}, " FORWARD&SENS  4/4 runs  0:10 elapsed  0:00 left"},
      {{"SENSITIVITY", 1, 4, 10.0, 2, 1},
       " SENSITIVITY  1/4 runs  0:10 elapsed  0:30 left  2 busy, 1 idle"},
      {{"SENSITIVITY", 0, 4, 1.0, 0, 3}, " SENSITIVITY  0/4 runs  0:01 elapsed  0 busy, 3 idle"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_progress(c.state), c.text);
}

// A clock that counts how often it is read.
class CountingEnv : public testing::FakeEnv {
 public:
  int clock_reads = 0;
  // Counts the read, then hands on to the base clock, so time behaves as in the other tests.
  double monotonic_seconds() override {
    ++clock_reads;
    return FakeEnv::monotonic_seconds();
  }
};

struct Terminal {
  std::vector<std::string> writes;
  // The writer holds a pointer to this object, so the Terminal has to be declared before the
  // ProgressLine that uses it and outlive it.
  ProgressLine::Writer writer() {
    // The text is copied because draw() passes a view of a local string that is gone once it
    // returns.
    return [this](std::string_view text) { writes.emplace_back(text); };
  }
};

std::string cleared(std::size_t width) { return "\r" + std::string(width, ' ') + "\r"; }

TEST(ProgressLine, RewritesAtMostFourTimesASecondAndKeepsWhatItSkipped) {
  testing::FakeEnv clock;
  Terminal terminal;
  ProgressLine line(clock, true, terminal.writer());
  clock.now_seconds = 100.0;
  line.job_started("SENSITIVITY", 4);
  ASSERT_EQ(terminal.writes, std::vector<std::string>{"\r SENSITIVITY  0/4 runs  0:00 elapsed"});

  clock.now_seconds = 100.1;
  line.run_finished();
  clock.now_seconds = 100.2;
  line.run_finished();
  EXPECT_EQ(terminal.writes.size(), 1u);

  clock.now_seconds = 112.0;
  line.run_finished();
  ASSERT_EQ(terminal.writes.size(), 2u);
  EXPECT_EQ(terminal.writes[1], "\r SENSITIVITY  3/4 runs  0:12 elapsed  0:04 left");

  clock.now_seconds = 112.1;
  line.run_finished();
  clock.now_seconds = 112.2;
  line.runners(1, 2);
  EXPECT_EQ(terminal.writes.size(), 2u);

  // The skipped changes show with the next rewrite.
  clock.now_seconds = 112.4;
  line.runners(0, 3);
  ASSERT_EQ(terminal.writes.size(), 3u);
  const std::string last = " SENSITIVITY  4/4 runs  0:12 elapsed  0:00 left  0 busy, 3 idle";
  EXPECT_EQ(terminal.writes[2], "\r" + last);

  line.job_finished();
  ASSERT_EQ(terminal.writes.size(), 4u);
  EXPECT_EQ(terminal.writes[3], cleared(last.size()));

  // The next job starts afresh, without the runners of the last.
  line.job_started("FORWARD", 1);
  EXPECT_EQ(terminal.writes.back(), "\r FORWARD  0/1 runs  0:00 elapsed");
}

// A run of an hour must not look hung: each tick redraws the times.
TEST(ProgressLine, TicksRedrawTheTimesWhileARunGoesOn) {
  testing::FakeEnv clock;
  Terminal terminal;
  ProgressLine line(clock, true, terminal.writer());
  line.tick();  // no job yet
  EXPECT_TRUE(terminal.writes.empty());
  line.job_started("SENSITIVITY", 3);
  clock.now_seconds = 10.0;
  line.run_finished();
  clock.now_seconds = 3611.0;
  line.tick();
  ASSERT_EQ(terminal.writes.size(), 3u);
  // 3611 s for the one finished run and the one still going: 2 x 3611 s left.
  EXPECT_EQ(terminal.writes[2], "\r SENSITIVITY  1/3 runs  1:00:11 elapsed  2:00:22 left");
  line.job_finished();
  const std::size_t written = terminal.writes.size();
  clock.now_seconds = 4000.0;
  line.tick();
  EXPECT_EQ(terminal.writes.size(), written);
}

TEST(ProgressLine, AShorterLineBlanksWhatIsLeftOfTheLongerOne) {
  testing::FakeEnv clock;
  Terminal terminal;
  ProgressLine line(clock, true, terminal.writer());
  line.job_started("SENSITIVITY", 3);
  clock.now_seconds = 1800.0;
  line.run_finished();
  clock.now_seconds = 2400.0;
  line.run_finished();
  ASSERT_EQ(terminal.writes.size(), 3u);
  EXPECT_EQ(terminal.writes[1], "\r SENSITIVITY  1/3 runs  30:00 elapsed  1:00:00 left");
  EXPECT_EQ(terminal.writes[2], "\r SENSITIVITY  2/3 runs  40:00 elapsed  20:00 left  ");
}

TEST(ProgressLine, OffTheTerminalItWritesNothingAndReadsNoClock) {
  CountingEnv clock;
  Terminal terminal;
  ProgressLine line(clock, false, terminal.writer());
  line.job_started("SENSITIVITY", 1000);
  for (int run = 0; run < 1000; ++run) {
    clock.advance(1.0);
    line.runners(1, 0);
    line.run_finished();
  }
  line.job_finished();
  line.clear();
  EXPECT_TRUE(terminal.writes.empty());
  EXPECT_EQ(clock.clock_reads, 0);
}

TEST(ProgressLine, ConsoleLinesTakeItOffTheTerminalFirst) {
  testing::FakeEnv clock;
  Terminal terminal;
  Console console;
  ProgressLine line(clock, true, terminal.writer(), &console);
  line.job_started("FORWARD", 1);
  const std::size_t width = terminal.writes[0].size() - 1;

  ::testing::internal::CaptureStdout();
  console.write_line(" first");
  console.write_line(" second");
  std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, " first\n second\n");
  // One clear for the two lines: the line stays off until it changes.
  EXPECT_EQ(terminal.writes, (std::vector<std::string>{terminal.writes[0], cleared(width)}));

  // A line given no console, or one destroyed, is left alone by its lines.
  Terminal elsewhere;
  ProgressLine other(clock, true, elsewhere.writer());
  other.job_started("FORWARD", 1);
  {
    ProgressLine gone(clock, true, elsewhere.writer(), &console);
    gone.job_started("FORWARD", 1);
  }
  ::testing::internal::CaptureStdout();
  console.write_line(" third");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(elsewhere.writes.size(), 2u);
}

}  // namespace
}  // namespace kalvorin
