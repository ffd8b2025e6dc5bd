// Batches of runs against runners played in the test process, on a clock
// that moves only when the dispatcher pauses.
#include "parallel/run_dispatch.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/run_settings.h"
#include "base/stop.h"
#include "fake_env.h"
#include "fake_runner.h"
#include "parallel/dispatcher.h"
#include "parallel/dispatcher_state.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::FakeRunner;
using Fault = FakeRunner::Fault;

// What the runs of the description sent share: two values in, two out.
ModelRunSetup two_value_setup() {
  ModelRunSetup setup;
  setup.parameter_names = {"A", "B"};
  setup.widths = {13, 13};
  // Two names make two the number of values expected in a result, which is the 2 in the message
  // about too few simulated values further down.
  setup.observation_names = {"SUM", "PRODUCT"};
  return setup;
}

// Every case with polling alone and with the system's directory watcher:
// the same runs, results and messages.
class RunDispatchTest : public testing::FakeRunnersTest,
                        public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FakeRunnersTest::SetUp();
    env_.offer_watcher = GetParam();
  }

  // Names follow the number of runners present: r1, r2 and so on, from r1 again after runners_ is
  // cleared. It hides the base method of the same name, hence the qualified call. Tests keep the
  // returned reference while adding more runners, so runners_ must not move its elements.
  FakeRunner& add_runner(double run_seconds) {
    FakeRunner& runner = FakeRunnersTest::add_runner("r" + std::to_string(runners_.size() + 1));
    runner.run_seconds = run_seconds;
    return runner;
  }

  // Starts the dispatcher with every runner added (RUNTIME seconds each).
  void start(double runtime = 5.0, const std::string& control = "") {
    // The rows are built from the runners known now, so a runner added after this call is not in
    // the dispatcher's table. CONTROL adds further keywords to the PARALLEL_CONTROL block.
    testing::open_main_input(ctx(), "BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes " + control +
                             "\nEND PARALLEL_CONTROL\n" +
                             runner_rows(" RUNTIME=" + std::to_string(runtime)));
    testing::CapturedOutput out(ctx().units);
    bool parallel = false;
    ::testing::internal::CaptureStdout();
    PLL_INI_DISPATCHER(ctx(), dispatcher_, IN, IOUT, ModelInterfaceTable{}, two_value_setup(),
                       parallel);
    ::testing::internal::GetCapturedStdout();
    // A fatal assertion in a helper leaves only the helper; the test that called start() goes on.
    ASSERT_TRUE(parallel);
  }

  static std::vector<std::vector<double>> runs(int n) {
    std::vector<std::vector<double>> values;
    // Run 1 gets {1, 1.5}, run 2 gets {2, 2.5}: no two runs share their inputs, so results stored
    // under the wrong run can be noticed.
    for (int j = 1; j <= n; ++j) values.push_back({1.0 * j, 0.5 + j});
    return values;
  }

  // Makes the batch; the console output.
  std::string make_runs(const std::vector<std::vector<double>>& values) {
    ::testing::internal::CaptureStdout();
    try {
      PLL_MAKE_RUNS(ctx(), dispatcher_, static_cast<int>(values.size()), values, "model",
                    simulated_);
    } catch (const StopRequest&) {
      // The capture has to be ended on this path too, because GoogleTest allows one stdout capture
      // at a time and the next one would abort. The test fails here, and the caller gets an empty
      // string.
      ADD_FAILURE() << "the batch stopped the program:\n" << ::testing::internal::GetCapturedStdout();
      return {};
    }
    return ::testing::internal::GetCapturedStdout();
  }

  void expect_every_result(const std::vector<std::vector<double>>& values) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      // Compares doubles exactly, so the values must come through the result file unchanged.
      EXPECT_EQ(simulated_[j], FakeRunner::model(values[j])) << "run " << j + 1;
    }
  }

  // Counts from 1 like the runner names, so row(1) is r1. Valid only after start() has filled the
  // table.
  const RunnerRow& row(int i) const { return dispatcher_.runners[i - 1]; }

  DispatcherState dispatcher_;
  std::vector<std::vector<double>> simulated_;
};

// With 5 s expected and no run near its limit, r1 returns after about 1 s and takes run 3,
// finishing near 2 s, while r2 needs 3 s for run 2. The three ends fall in different cycles, so
// each count gets its own line.
TEST_P(RunDispatchTest, ThirdRunGoesToWhicheverRunnerReturnsFirst) {
  FakeRunner& fast = add_runner(1.0);
  FakeRunner& slow = add_runner(3.0);
  start();
  const auto values = runs(3);
  const std::string console = make_runs(values);
  EXPECT_EQ(fast.runs_started, (std::vector<int>{1, 3}));
  EXPECT_EQ(slow.runs_started, (std::vector<int>{2}));
  expect_every_result(values);
  const std::size_t one = console.find("     1 of     3 model runs completed.\n");
  const std::size_t two = console.find("     2 of     3 model runs completed.\n");
  const std::size_t three = console.find("     3 of     3 model runs completed.\n");
  EXPECT_NE(console.find(" Making     3 runs of command \"model\" on runners...\n"),
            std::string::npos)
      << console;
  EXPECT_NE(one, std::string::npos) << console;
  // npos is the largest value of its type, so together with the check that the third line was
  // found, these comparisons also prove that the first two were.
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_NE(three, std::string::npos);
  EXPECT_EQ(row(1).RUNNERSTATUS, kIdle);
  EXPECT_EQ(row(2).RUNNERSTATUS, kIdle);
}

// The first answer names another run, so the runner becomes idle and run 1 pending. As the lowest
// pending run it goes out again before run 2, giving 1, 1, 2. A single bad answer is below the
// limit of three, so the runner stays in use.
TEST_P(RunDispatchTest, ResultOfAnotherRunIsNotTakenAndTheRunIsMadeAgain) {
  FakeRunner& runner = add_runner(1.0);
  runner.fault = Fault::kWrongRunNumber;
  start();
  const auto values = runs(2);
  make_runs(values);
  EXPECT_EQ(runner.runs_started, (std::vector<int>{1, 1, 2}));
  expect_every_result(values);
}

TEST_P(RunDispatchTest, OverdueRunGoesToAnotherRunnerAndTheRunnerIsTakenBack) {
  FakeRunner& killed = add_runner(1.0);
  killed.fault = Fault::kSilent;
  FakeRunner& other = add_runner(10.0);  // idle again when run 1 falls due
  start(5.0);
  const auto values = runs(2);
  const std::string console = make_runs(values);
  // 5 s times the factor 3: run 1 is overdue once 15 s have passed.
  EXPECT_NE(console.find("\n Runner \"r1\" is overdue for run number 1\n"
                         " Expected run time =  5.00     seconds; elapsed time =  15.0     "
                         "seconds.\n\n"),
            std::string::npos)
      << console;
  // When run 1 falls due, r1 comes first in the table but is only announced again in that pass;
  // r2, idle since about 10 s, is the one that can take the run.
  EXPECT_EQ(other.runs_started, (std::vector<int>{2, 1}));
  expect_every_result(values);
  // One overdue run stretched 5 s by half. r1 returned no result, so nothing has adapted the
  // figure since.
  EXPECT_DOUBLE_EQ(row(1).RUNTIME, 7.5);
  // Its announcement is still there, so the dispatcher takes the runner
  // back (it cannot tell a slow runner from a dead one) and sends it the
  // model description again.
  const std::size_t overdue = console.find("is overdue for run number 1");
  // Searched from the overdue message onwards, so an announcement printed earlier would not
  // satisfy the check.
  EXPECT_NE(console.find(" Runner \"r1\" is active\n", overdue), std::string::npos) << console;
  EXPECT_EQ(row(1).RUNNERSTATUS, kIdle);
  // Back at 0 because dispatch_phase clears the count when it takes the runner back.
  EXPECT_EQ(row(1).OVERDUECOUNT, 0);
}

// The 14 s run stays below the limit of 10 times 3 seconds, so only adapt_runtime changes the
// figure and the overdue rule has no part in it.
TEST_P(RunDispatchTest, ExpectedRunTimeMovesTowardsTheMeasuredOne) {
  struct Case {
    double run_seconds;
    double adapted;
  };
  // RUNTIME 10: a 5 s run gives (2 * 10 + 5) / 3, a 14 s run gives 14.
  for (const Case c : {Case{5.0, 25.0 / 3.0}, Case{14.0, 14.0}}) {
    // Each case needs a new context and an empty runner list, so that its single runner is r1
    // again and starts with the RUNTIME of 10.
    fresh_context();
    runners_.clear();
    add_runner(c.run_seconds);
    start(10.0);
    make_runs(runs(1));
    // The result is seen within a few pauses of its arrival.
    EXPECT_NEAR(row(1).RUNTIME, c.adapted, 0.01) << c.run_seconds;
  }
}

TEST_P(RunDispatchTest, FailureReportReachesTheConsoleAndTheRunIsRedoneElsewhere) {
  FakeRunner& failing = add_runner(1.0);
  failing.fault = Fault::kFailOnRun;
  FakeRunner& other = add_runner(2.0);
  start();
  const auto values = runs(2);
  const std::string console = make_runs(values);
  EXPECT_NE(console.find(" Runner \"r1\" reports failure and needs to be restarted.\n\n"
                         " Runner \"r1\" reports the following error:\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Model crashed  Error: run 1"), std::string::npos) << console;
  // r2 is busy with run 2 when r1 fails on run 1, and takes run 1 as soon as it is idle.
  EXPECT_EQ(other.runs_started, (std::vector<int>{2, 1}));
  expect_every_result(values);
  EXPECT_FALSE(failing.exists(kRunnerFailedFile));
  // The report passed through the shared error text for printing; it must be empty again, or a
  // later stop would show this runner's message.
  EXPECT_EQ(ctx().ERROR_TEXT, "");
  // Its "vrunner.fin" followed the failure report: no new work until it
  // announces itself again.
  EXPECT_EQ(row(1).RUNNERSTATUS, kTerminated);
}

// Covers both steps of termination_check: the message comes while results are collected, and the
// status and the deleted file come from the dispatch phase that follows.
TEST_P(RunDispatchTest, RunnerThatStopsDuringARunLosesTheRun) {
  FakeRunner& stopping = add_runner(1.0);
  stopping.fault = Fault::kStopsDuringRun;
  FakeRunner& other = add_runner(2.0);
  start();
  const auto values = runs(2);
  const std::string console = make_runs(values);
  EXPECT_NE(console.find("\n Runner \"r1\" has been terminated at run number 1\n"
                         " and needs to be restarted.\n\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(other.runs_started, (std::vector<int>{2, 1}));
  expect_every_result(values);
  EXPECT_EQ(row(1).RUNNERSTATUS, kTerminated);
  EXPECT_FALSE(stopping.exists(kRunnerStoppedFile));
}

TEST_P(RunDispatchTest, RunnerThatAnnouncesItselfDuringTheBatchTakesRuns) {
  add_runner(10.0);
  FakeRunner& late = add_runner(1.0);
  late.announce_at = 3.0;  // after the start-up search found the first
  start();
  const auto values = runs(3);
  const std::string console = make_runs(values);
  EXPECT_NE(console.find(" Runner \"r2\" is active\n"), std::string::npos) << console;
  EXPECT_EQ(late.descriptions, 1);
  // r1 is busy with run 1 for 10 s, so r2, announced at 3 s, can make both remaining runs at 1 s
  // each before r1 returns.
  EXPECT_EQ(late.runs_started, (std::vector<int>{2, 3}));
  expect_every_result(values);
}

// The only runner fails on run 1 and does not come back, so dispatch_phase finds nobody active
// pass after pass until its limit ends the program.
TEST_P(RunDispatchTest, LastRunnerLostStopsTheProgram) {
  FakeRunner& runner = add_runner(1.0);
  runner.fault = Fault::kFailOnRun;
  start();
  const auto values = runs(2);
  const std::string console = testing::console_of_stop(
      [&] { PLL_MAKE_RUNS(ctx(), dispatcher_, 2, values, "model", simulated_); });
  EXPECT_NE(console.find(" Warning: WAIT time may be too small\n No runners active -- Stopping\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" Status of runners:\n"), std::string::npos);
}

TEST_P(RunDispatchTest, BatchWithoutACommandStops) {
  add_runner(1.0);
  start();
  const std::string console = testing::console_of_stop(
      [&] { PLL_MAKE_RUNS(ctx(), dispatcher_, 1, runs(1), "  ", simulated_); });
  EXPECT_NE(console.find("Error in PLL_MAKE_RUNS -- No command to execute"), std::string::npos)
      << console;
}

// Two kinds of unusable answer, repeated on every run, so that no good result sets the count back.
// A third one has to end the use of the runner, while the batch itself still completes.
TEST_P(RunDispatchTest, RunnerWithResultsThatCannotBeReadIsGivenUpAfterThree) {
  struct Case {
    Fault fault;
    const char* problem;
  };
  for (const Case c : {Case{Fault::kJunkRunNumber, "its first line holds no run number"},
                       Case{Fault::kTooFewValues, "it holds fewer than 2 simulated values"}}) {
    fresh_context();
    runners_.clear();
    FakeRunner& junk = add_runner(1.0);
    junk.fault = c.fault;
    junk.fault_every_run = true;
    FakeRunner& other = add_runner(2.0);
    start();
    const auto values = runs(4);
    ::testing::internal::CaptureStderr();
    make_runs(values);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    expect_every_result(values);
    // Exactly three: fewer would mean giving up too early, more would mean that the runner was
    // taken back on its announcement after being given up.
    EXPECT_EQ(junk.runs_started.size(), 3u) << c.problem;
    // None of r1's answers counted, so r2 had to finish all four runs.
    EXPECT_EQ(other.runs_finished.size(), 4u) << c.problem;
    EXPECT_NE(warnings.find("kalvorin: warning: runner \"r1\" is given up after 3 results"),
              std::string::npos)
        << warnings;
    // The warning has to name the file and the reason together, so that the user can tell which
    // runner's result to look at.
    EXPECT_NE(warnings.find(junk.path(kResultFile) + "\": " + c.problem), std::string::npos)
        << warnings;
    EXPECT_EQ(row(1).RUNNERSTATUS, kStoppedError);
  }
}

TEST_P(RunDispatchTest, FailureReportWrittenInPlaceIsReadOnceWhole) {
  FakeRunner& failing = add_runner(1.0);
  failing.fault = Fault::kFailInPlace;
  FakeRunner& other = add_runner(2.0);
  start();
  const auto values = runs(2);
  const std::string console = make_runs(values);
  EXPECT_NE(console.find(" Runner \"r1\" reports the following error:\n"), std::string::npos)
      << console;
  // The line break belongs to the check: a report cut off in the middle of its last word would not
  // match.
  EXPECT_NE(console.find("Model crashed  Error: run 1\n"), std::string::npos) << console;
  // This warning comes when a report was opened but could not be read, which a half-written one
  // must not cause.
  EXPECT_EQ(console.find("Cannot read error message"), std::string::npos) << console;
  EXPECT_EQ(other.runs_started, (std::vector<int>{2, 1}));
  expect_every_result(values);
}

TEST_P(RunDispatchTest, StopAndFailureReportsOfAnEarlierJobAreClearedAtStartUp) {
  FakeRunner& runner = add_runner(1.0);
  // Written before start(), so clearing them is the task of PLL_INI_DISPATCHER. A failure file
  // that survived would make the first dispatch phase mark r1 as failed and print the old report.
  testing::write_file(runner.path(kRunnerStoppedFile), "");
  testing::write_file(runner.path(kRunnerFailedFile), " an earlier job's failure\n");
  start();
  const auto values = runs(3);
  const std::string console = make_runs(values);
  // With a single runner, all three runs in order show that it was neither set aside nor sent a
  // run twice.
  EXPECT_EQ(runner.runs_started, (std::vector<int>{1, 2, 3}));
  expect_every_result(values);
  EXPECT_EQ(console.find("an earlier job"), std::string::npos) << console;
  EXPECT_EQ(row(1).RUNNERSTATUS, kIdle);
}

TEST_P(RunDispatchTest, RunnerWhoseDirectoryVanishesIsUnreachableAndItsRunGoesElsewhere) {
  FakeRunner& lost = add_runner(3.0);
  FakeRunner& other = add_runner(1.0);
  start(5.0);
  // The message about a failed inquiry is written only from VERBOSE 3 up.
  ctx().VERBOSE = 3;
  // Its directory goes away while it makes run 1.
  const std::string moved = lost.dir().substr(0, lost.dir().size() - 1) + ".gone";
  // Runs at the dispatcher's pauses. The directory is moved once r1 has started run 1, and from
  // then on r1 is no longer stepped, as it has no directory to write to.
  env_.on_sleep = [&] {
    if (lost.runs_started.size() == 1 && std::filesystem::exists(lost.dir())) {
      std::filesystem::rename(lost.dir(), moved);
    }
    other.step(env_.now_seconds);
    if (std::filesystem::exists(lost.dir())) lost.step(env_.now_seconds);
  };
  const auto values = runs(3);
  const std::string console = make_runs(values);
  EXPECT_NE(console.find(" File inquiry on runner r1 failed--runner is assumed inactive.\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(lost.runs_started, (std::vector<int>{1}));
  // Run 1 is pending again by the time r2 finishes run 2, and next_run picks the lowest number, so
  // it goes ahead of run 3.
  EXPECT_EQ(other.runs_started, (std::vector<int>{2, 1, 3}));
  expect_every_result(values);
  // The first failed inquiry turns the running status negative; a later one in the dispatch phase
  // finds it below zero already and sets -1.
  EXPECT_EQ(row(1).RUNNERSTATUS, -1);
  EXPECT_EQ(runner_status_text(row(1).RUNNERSTATUS), "Nonresponsive   ");
}

// start() is not called, so PARALLEL is still off. The value already in the table must stay, and
// no pause may be made.
TEST_P(RunDispatchTest, NothingHappensWhenParallelRunsAreOff) {
  simulated_ = {{7.0}};
  PLL_MAKE_RUNS(ctx(), dispatcher_, 1, runs(1), "model", simulated_);
  EXPECT_EQ(simulated_, (std::vector<std::vector<double>>{{7.0}}));
  EXPECT_TRUE(env_.sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(PollingAndWatcher, RunDispatchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           // Bool() gives false, then true, so each test appears twice, with
                           // "Polled" and "Watched" as the ending of its name.
                           return param.param ? "Watched" : "Polled";
                         });

}  // namespace
}  // namespace kalvorin
