// The dispatcher in this process against real kalvorin-runner processes,
// each in a directory of its own with a real model: batches, runners that
// die, fail or left old files behind, stop and reset, and the interrupt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "base/run_settings.h"
#include "base/stop.h"
#include "e2e_util.h"
#include "model/instruction_set.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "model/template_writer.h"
#include "parallel/dispatcher.h"
#include "parallel/dispatcher_state.h"
#include "parallel/run_dispatch.h"
#include "parallel_runs_fixture.h"
#include "platform/units.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

// The runners start before the dispatcher, which finds them through the names and directories in
// its own input blocks. Eight runs over three runners mean that results may come back in another
// order than the parameter sets, yet they must be stored by set.
TEST_F(ParallelRunsTest, BatchGivesWhatSerialRunsGiveAndStopEndsEveryRunner) {
  std::vector<pid_t> pids;
  for (const char* name : {"a", "b", "c"}) {
    runner_dir(name);
    pids.push_back(start_runner(name));
  }
  const std::string started = start_dispatcher({"a", "b", "c"});
  EXPECT_NE(started.find("    3 runner(s) are active\n"), std::string::npos) << started;
  const auto values = parameter_sets(8);
  const std::string console = batch(values);
  EXPECT_NE(console.find("     8 of     8 model runs completed.\n"), std::string::npos) << console;
  // The doubles are compared exactly, without a tolerance: both sides run the same awk script, so
  // passing the values through the runners' files must not change a digit.
  EXPECT_EQ(simulated_, serial(values));

  const std::string report = stop_runners();
  EXPECT_NE(report.find(" Status of runners:\n"
                        "     1  a                     Terminated      \n"
                        "     2  b                     Terminated      \n"
                        "     3  c                     Terminated      \n"),
            std::string::npos)
      << report;
  // Waiting for the exits comes before looking at the directories, because a runner that is still
  // shutting down could still write or remove signal files. Status 0 marks a requested stop.
  for (pid_t pid : pids) EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(files_left(name), std::vector<std::string>{}) << name;
  }
}

TEST_F(ParallelRunsTest, RunOfAKilledRunnerGoesToAnotherAfterTheOverdueTime) {
  // The model of runner a kills its runner in the middle of the run.
  runner_dir("a", "kill -9 $(cat ../a.pid)\n");
  runner_dir("b");
  // start_runner() also writes a.pid, one level above the runner's directory, which is where the
  // model's "../a.pid" looks. It is there before the dispatcher hands out the first run.
  const pid_t killed = start_runner("a");
  start_runner("b");
  // Runner a falls due after 2 x 0.5 s; b, however loaded the machine, not.
  start_dispatcher({"a", "b"}, "TIMEOUTFACTOR=2", {0.5, 30.0});
  const auto values = parameter_sets(3);
  const std::string console = batch(values);
  EXPECT_NE(console.find(" Runner \"a\" is overdue for run number 1\n"), std::string::npos)
      << console;
  // Run 1 was lost with runner a, so this equality holds only if b made it again.
  EXPECT_EQ(simulated_, serial(values));
  // SIGKILL cannot be caught, so runner a had no chance to leave a failure report; elapsed time is
  // what gives its death away.
  EXPECT_FALSE(processes_.running(killed));
}

TEST_F(ParallelRunsTest, FailureOfARunnerIsReportedAndItsRunRedoneElsewhere) {
  // The model itself succeeds and writes m.out; the failure comes when the runner reads it. After
  // "l1 w" the instruction set expects a number for SUM and finds the word "to".
  runner_dir("a", "echo nothing to read > m.out\n");
  runner_dir("b");
  const pid_t failing = start_runner("a");
  start_runner("b");
  start_dispatcher({"a", "b"});
  const auto values = parameter_sets(4);
  const std::string console = batch(values);
  EXPECT_NE(console.find(" Runner \"a\" reports failure and needs to be restarted.\n\n"
                         " Runner \"a\" reports the following error:\n"),
            std::string::npos)
      << console;
  // The runner's two texts, wrapped to the console's width.
  EXPECT_NE(console.find(" Error reading model output file(s): cannot read extract-value \"SUM\" from\n"
                         "   line 1 of model output file m.out.  Error encountered in extraction\n"
                         "   instruction: l1 w !SUM! w !PRODUCT!\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(simulated_, serial(values));
  // Status 1 tells a runner that gave up from one that was told to stop, which exits with 0.
  EXPECT_EQ(processes_.wait_for_exit(failing, 10.0), 1);
  EXPECT_FALSE(fs::exists(dir_.path() + "/a/" + kRunnerFailedFile));
}

TEST_F(ParallelRunsTest, SignalFilesOfAnEarlierRunAreNotTakenForNewOnes) {
  const std::string dir = runner_dir("a");
  // Everything an interrupted earlier run could leave, including a result
  // for run 1 with values no model run gives.
  write_file(dir + kRunnerReadyFile, "");
  write_file(dir + kDescriptionFile, "garbage\n");
  write_file(dir + kAssignmentFile, "sh model.sh\n         5\n         9\n 1.0 2.0\n");
  // For comparison, the first parameter set is 0.37 and 2.1, so the true result of run 1 is 2.47
  // and 0.777. If the old file were accepted, the comparison with the serial runs would show it.
  write_file(dir + kResultFile, format_result(1, {-99.0, -99.0}));
  write_file(dir + kRunnerStoppedFile, "");
  write_file(dir + kRunnerFailedFile, " an old failure\n");
  write_file(dir + kStopSignalFile, "STOP\n");
  start_runner("a");
  const std::string started = start_dispatcher({"a"});
  EXPECT_NE(started.find("    1 runner(s) are active\n"), std::string::npos) << started;
  const auto values = parameter_sets(2);
  const std::string console = batch(values);
  // The planted failure file would surface here as a report from a runner that is in fact working.
  EXPECT_EQ(console.find("reports failure"), std::string::npos) << console;
  EXPECT_EQ(simulated_, serial(values));
}

TEST_F(ParallelRunsTest, ResetLeavesTheRunnersWaitingForTheNextDispatcher) {
  std::vector<pid_t> pids;
  for (const char* name : {"a", "b"}) {
    runner_dir(name);
    pids.push_back(start_runner(name));
  }
  start_dispatcher({"a", "b"}, "AUTOSTOPRUNNERS=no");
  auto values = parameter_sets(3);
  batch(values);
  EXPECT_EQ(simulated_, serial(values));
  const std::string report = stop_runners();
  EXPECT_NE(report.find("     1  a                     Active          \n"), std::string::npos)
      << report;
  // This has meaning only after stop_runners(): with AUTOSTOPRUNNERS=no that call must leave the
  // processes alive.
  for (pid_t pid : pids) EXPECT_TRUE(processes_.running(pid));

  // A second program finds the same runners and uses them.
  PLL_CLN(ctx(), dispatcher_);
  // The first three sets of the next batch equal those of the last one, so old results left here
  // could pass for new ones.
  simulated_.clear();
  // Without AUTOSTOPRUNNERS=no this time, so the stop_runners() below does end the processes.
  const std::string started = start_dispatcher({"a", "b"});
  EXPECT_NE(started.find("    2 runner(s) are active\n"), std::string::npos) << started;
  values = parameter_sets(4);
  batch(values);
  EXPECT_EQ(simulated_, serial(values));
  stop_runners();
  for (pid_t pid : pids) EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

// Standard input of this process read from a file for the life of the object.
class ConsoleAnswer {
 public:
  // The original standard input is duplicated before descriptor 0 is redirected. After dup2() the
  // file stays open through descriptor 0, so fd can be closed. clearerr() drops an end-of-file
  // mark from earlier reading, which could otherwise make the next read fail at once.
  explicit ConsoleAnswer(const std::string& text) : saved_(dup(STDIN_FILENO)) {
    write_file("answer.txt", text);
    const int fd = open("answer.txt", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
    std::clearerr(stdin);
  }
  // Puts the original input back and clears the end-of-file mark that reading the short answer
  // file may have set.
  ~ConsoleAnswer() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    std::clearerr(stdin);
  }

 private:
  int saved_;
};

TEST_F(ParallelRunsTest, InterruptFileAsksWhetherToStop) {
  const std::string question =
      " File vparallel.interrupt found -- OK to interrupt main program (Y or N)?\n";
  const std::string interrupt = dir_.path() + "/" + kInterruptFile;
  // The model creates the interrupt file itself, so it appears while a batch is under way. The
  // serial runs use the plain model in the parent directory and do not create it again, which the
  // check for its absence after them relies on.
  runner_dir("a", std::string(kModel) + "touch '" + interrupt + "'\n");
  const pid_t pid = start_runner("a");
  start_dispatcher({"a"});
  const auto values = parameter_sets(2);
  {
    // The block ends this object's life, so the real standard input is back before the second
    // answer saves it.
    ConsoleAnswer answer("n\n");
    const std::string console = batch(values);
    EXPECT_NE(console.find(question), std::string::npos) << console;
    EXPECT_EQ(simulated_, serial(values));
  }
  EXPECT_FALSE(fs::exists(interrupt));
  {
    ConsoleAnswer answer("yes\n");
    // PLL_MAKE_RUNS is called directly because batch() would count the StopRequest expected here
    // as a failure.
    const std::string console =
        console_of_stop([&] { PLL_MAKE_RUNS(ctx(), dispatcher_, 2, values, kCommand, simulated_); });
    EXPECT_NE(console.find(question), std::string::npos) << console;
    // No stop_runners() call is made here: the confirmed interrupt itself has to stop the runner
    // and print its status.
    EXPECT_NE(console.find("     1  a                     Terminated      \n"), std::string::npos)
        << console;
  }
  EXPECT_FALSE(fs::exists(interrupt));
  EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

}  // namespace
}  // namespace kalvorin::testing
