// The dispatcher in this process against real kalvorin-runner processes,
// each in a directory of its own with a real model: batches, runners that
// die, fail or left old files behind, stop and reset, and the interrupt.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include "parallel/runner_model.h"
#include "platform/units.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

// Once filled in, the line has the word values first, so A is the second field for awk and B the
// third.
const char* const kTemplate = "vtf @\nvalues @A         @ @B         @\n";
// The first w moves past the word result to the sum, the next one to the product. The order of the
// two names is also that of kObservations.
const char* const kInstructions = "vif @\nl1 w !SUM! w !PRODUCT!\n";
// The model: the sum and the product of its two input values.
const char* const kModel =
    "awk '{ printf \"result %.10e %.10e\\n\", $2 + $3, $2 * $3 }' m.in > m.out\n";
// The script name is relative, so each runner executes the model.sh in its own directory. That is
// how a test gives one runner a model that fails while the command stays the same.
const char* const kCommand = "sh model.sh";

// The order ties the names to the columns of parameter_sets: the first value of a set is A, the
// second B.
const std::vector<std::string> kNames = {"A", "B"};
const std::vector<std::string> kObservations = {"SUM", "PRODUCT"};

// Every file name of the protocol that may be left in a runner directory.
const char* const kSignalFiles[] = {kRunnerReadyFile,   kDescriptionFile,  kAssignmentFile,
                                    kResultFile,        kRunnerStoppedFile, kRunnerFailedFile,
                                    kStopSignalFile,    kDispatcherTempFile, kStopTempFile,
                                    kResultTempFile,    kFailureTempFile};

// A test lays out runner directories, starts the runners, starts the dispatcher on them and runs a
// batch, which fills simulated_. The same values are then run by serial through mio_ and setup_,
// and the two results must be equal.
class ParallelRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program keeps its state in globals, so what an earlier test in this process left has to
    // go before the blocks are read.
    reset_program_state();
    // These copies in the test's own directory serve the dispatcher and the serial runs; runner
    // directories get theirs from runner_dir. They must exist before the interface is read, since
    // templates and instructions are loaded from them.
    write_model_files(dir_.path() + "/", kModel);
    read_model_interface();
  }

  void TearDown() override {
    // Done also when a test has failed, so that no runner keeps working in a directory about to be
    // removed.
    processes_.end_all();
    reset_program_state();
  }

  // The directory must end in a slash, because the file names are simply appended to it.
  static void write_model_files(const std::string& dir, const std::string& model) {
    write_file(dir + "m.tpl", kTemplate);
    write_file(dir + "m.ins", kInstructions);
    write_file(dir + "model.sh", model);
  }

  // The dispatcher's own model interface, read from its blocks.
  void read_model_interface() {
    open_main_input(
        "BEGIN MODEL_INPUT_FILES KEYWORDS\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\n"
        "END MODEL_INPUT_FILES\n"
        "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\n"
        "END MODEL_OUTPUT_FILES\n");
    CapturedOutput out("model_interface.out");
    int ifail = 0;
    MIO_INI_ALLOC(mio_, ifail, 2);
    MIO_INI_INPUTFILES(mio_, IN, IOUT);
    MIO_INI_OUTPUTFILES(mio_, IN, IOUT);
    // Fills setup_.widths as well, which the model runs need later, so this call has to come
    // before setup_ is used.
    MIO_INI_TEMPLATE(mio_, ifail, 2, kNames, setup_.widths);
    ASSERT_EQ(ifail, 0) << ERROR_TEXT;
    MIO_INI_INSTRUCT1(mio_, ifail);
    MIO_INI_INSTRUCTALLOC(mio_, 2, ifail);
    MIO_INI_INSTRUCTSTORE(mio_, ifail, 1, {"OBS"});
    ASSERT_EQ(ifail, 0) << ERROR_TEXT;
    // start_dispatcher reads its own blocks from the same unit, so it is closed here first.
    unit_close(IN);
    setup_.parameter_names = kNames;
    setup_.nopoint = 0;
    setup_.double_protocol = 1;
    setup_.observation_names = kObservations;
    setup_.read_category = {true};
  }

  // A runner directory NAME holding the model files, with MODEL as its model.
  std::string runner_dir(const std::string& name, const std::string& model = kModel) {
    // The final slash is needed by write_model_files and by callers that append file names to the
    // result.
    const std::string dir = dir_.path() + "/" + name + "/";
    fs::create_directories(dir);
    write_model_files(dir, model);
    return dir;
  }

  pid_t start_runner(const std::string& name) {
    const pid_t pid = processes_.start(dir_.path() + "/" + name, dir_.path() + "/" + name + ".log");
    // The process number lies beside the runner's directory, where a model script can read it as
    // ../a.pid. It is written before the dispatcher starts, so it is there before the first run is
    // handed out.
    write_file(dir_.path() + "/" + name + ".pid", std::to_string(pid));
    return pid;
  }

  // Starts the dispatcher on the runners NAMES; its console output.
  // RUNTIMES, when given, holds the RUNTIME of each runner.
  std::string start_dispatcher(const std::vector<std::string>& names,
                               const std::string& control = "",
                               const std::vector<double>& runtimes = {}) {
    std::string blocks = "BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes " + control +
                         "\nEND PARALLEL_CONTROL\nBEGIN PARALLEL_RUNNERS KEYWORDS\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The directory is given in quotes and with its final slash. RUNTIME is written for as many
      // runners as there are values, and the rest are left without one.
      blocks += "  RUNNERNAME=" + names[i] + " RUNNERDIR='" + dir_.path() + "/" + names[i] + "/'";
      if (i < runtimes.size()) blocks += " RUNTIME=" + std::to_string(runtimes[i]);
      blocks += "\n";
    }
    open_main_input(blocks + "END PARALLEL_RUNNERS\n");
    CapturedOutput out("dispatcher.out");
    ModelInterfaceCopies copies;
    int copied = 0;
    // Copies the interface out of mio_ into plain arrays, from which the description for the
    // runners is made.
    MIO_INI_ARRAYS(mio_, copied, MIO_INI_DIMS(mio_), copies);
    const ModelDescription description =
        describe_model(copies, MIO_INI_DIMS(mio_).nlineadvance, setup_);
    bool parallel = false;
    ::testing::internal::CaptureStdout();
    // A stop arrives as an exception. The capture has to be ended on that path too, because Google
    // Test allows one capture of standard output at a time and the next one would abort.
    try {
      PLL_INI_DISPATCHER(IN, IOUT, description, parallel);
    } catch (const StopRequest&) {
      ADD_FAILURE() << "start-up stopped:\n" << ::testing::internal::GetCapturedStdout();
      return {};
    }
    unit_close(IN);
    EXPECT_TRUE(parallel);
    return ::testing::internal::GetCapturedStdout();
  }

  static std::vector<std::vector<double>> parameter_sets(int n) {
    std::vector<std::vector<double>> values;
    // Each set gives its own sum and product, so results filed under the wrong run are noticed.
    // For j = 1 the values are 0.37 and 2.1, with sum 2.47 and product 0.777.
    for (int j = 1; j <= n; ++j) values.push_back({0.37 * j, 1.1 + j});
    return values;
  }

  // The batch on the runners; its console output.
  std::string batch(const std::vector<std::vector<double>>& values) {
    ::testing::internal::CaptureStdout();
    // Fills simulated_, one row for each run in the order of the values. A stop is recorded as a
    // failure, so a test that expects one has to call PLL_MAKE_RUNS itself.
    try {
      PLL_MAKE_RUNS(static_cast<int>(values.size()), values, kCommand, simulated_);
    } catch (const StopRequest&) {
      ADD_FAILURE() << "the batch stopped:\n" << ::testing::internal::GetCapturedStdout();
      return {};
    }
    return ::testing::internal::GetCapturedStdout();
  }

  // The same runs made one after another in this process, the way the
  // serial control loop makes them: the oracle.
  std::vector<std::vector<double>> serial(const std::vector<std::vector<double>>& values) {
    std::vector<std::vector<double>> results;
    for (const std::vector<double>& v : values) {
      const ModelRunResult run = make_model_run(mio_, setup_, {v, kCommand, 0, 0});
      // If a serial run fails, the comparison with the batch means nothing, so the stage reached
      // is checked for each run.
      EXPECT_EQ(run.stage, ModelRunStage::kDone) << ERROR_TEXT;
      results.push_back(run.simulated);
    }
    return results;
  }

  std::string stop_runners() {
    ::testing::internal::CaptureStdout();
    // Whether the runners end or go on waiting depends on AUTOSTOPRUNNERS as given to
    // start_dispatcher.
    PLL_STOP_RUNNERS();
    return ::testing::internal::GetCapturedStdout();
  }

  std::vector<std::string> files_left(const std::string& name) const {
    // Returns names instead of a count, so a failed comparison shows which files are still there.
    std::vector<std::string> left;
    for (const char* file : kSignalFiles) {
      if (fs::exists(dir_.path() + "/" + name + "/" + file)) left.push_back(file);
    }
    return left;
  }

  // Declared before processes_ and therefore destroyed after it, so the directory outlasts the
  // object that looks after the runners.
  TempDir dir_;
  RunnerProcesses processes_;
  ModelInterfaceTable mio_;
  ModelRunSetup setup_;
  std::vector<std::vector<double>> simulated_;
};

// Eight runs on three runners, so at least one of them has to take several runs in turn.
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
  // The values are compared exactly, without a tolerance: passing through the runners' files must
  // not cost any digits.
  EXPECT_EQ(simulated_, serial(values));

  const std::string report = stop_runners();
  EXPECT_NE(report.find(" Status of runners:\n"
                        "     1  a                     Terminated      \n"
                        "     2  b                     Terminated      \n"
                        "     3  c                     Terminated      \n"),
            std::string::npos)
      << report;
  for (pid_t pid : pids) EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
  for (const char* name : {"a", "b", "c"}) {
    // After a normal stop, no file of the protocol may remain that a later start could find.
    EXPECT_EQ(files_left(name), std::vector<std::string>{}) << name;
  }
}

TEST_F(ParallelRunsTest, RunOfAKilledRunnerGoesToAnotherAfterTheOverdueTime) {
  // The model of runner a kills its runner in the middle of the run.
  runner_dir("a", "kill -9 $(cat ../a.pid)\n");
  runner_dir("b");
  const pid_t killed = start_runner("a");
  start_runner("b");
  // Runner a falls due after 2 x 0.5 s; b, however loaded the machine, not.
  start_dispatcher({"a", "b"}, "TIMEOUTFACTOR=2", {0.5, 30.0});
  const auto values = parameter_sets(3);
  const std::string console = batch(values);
  EXPECT_NE(console.find(" Runner \"a\" is overdue for run number 1\n"), std::string::npos)
      << console;
  // Run 1 was lost with its runner, so equal results show that it was made again and put in its
  // proper place.
  EXPECT_EQ(simulated_, serial(values));
  EXPECT_FALSE(processes_.running(killed));
}

TEST_F(ParallelRunsTest, FailureOfARunnerIsReportedAndItsRunRedoneElsewhere) {
  // The script itself succeeds but writes no numbers, so the failure arises when the runner reads
  // the model output.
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
  // The failing runner ends by itself with status 1, while b is still at work for the dispatcher.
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
  // Well formed and for a run number that really occurs, so nothing in its shape gives it away. If
  // it were accepted, -99 would stand in place of the sum 2.47 of run 1.
  write_file(dir + kResultFile, format_result(1, {-99.0, -99.0}));
  write_file(dir + kRunnerStoppedFile, "");
  write_file(dir + kRunnerFailedFile, " an old failure\n");
  // If the runner obeyed this old signal it would end at once, and the count of active runners
  // below would not be 1.
  write_file(dir + kStopSignalFile, "STOP\n");
  // Started after the old files are in place, so it meets them just as after an interrupted run.
  start_runner("a");
  const std::string started = start_dispatcher({"a"});
  EXPECT_NE(started.find("    1 runner(s) are active\n"), std::string::npos) << started;
  const auto values = parameter_sets(2);
  const std::string console = batch(values);
  EXPECT_EQ(console.find("reports failure"), std::string::npos) << console;
  EXPECT_EQ(simulated_, serial(values));
}

// Plays two programs one after the other in this process, with the same two runner processes
// serving both.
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
  for (pid_t pid : pids) EXPECT_TRUE(processes_.running(pid));

  // A second program finds the same runners and uses them.
  PLL_CLN();
  // Cleared so that results of the first batch cannot be mistaken for those of the second, which
  // has four sets instead of three.
  simulated_.clear();
  // Given without AUTOSTOPRUNNERS, so this time stop_runners ends the processes and they exit with
  // status 0.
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
  // Keeps a duplicate of the real standard input before the file takes its place. The file's own
  // descriptor can be closed after dup2, as descriptor 0 then refers to the file by itself.
  explicit ConsoleAnswer(const std::string& text) : saved_(dup(STDIN_FILENO)) {
    write_file("answer.txt", text);
    const int fd = open("answer.txt", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
    // An end-of-file mark left by earlier reading would make the next read fail without looking at
    // the new file.
    std::clearerr(stdin);
  }
  // Puts the real input back and closes the duplicate, so each object leaves the process with the
  // descriptors it found.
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
  // The model does its work first and then creates the interrupt file, so the file appears while a
  // batch is under way and the run still has a valid result.
  runner_dir("a", std::string(kModel) + "touch '" + interrupt + "'\n");
  const pid_t pid = start_runner("a");
  start_dispatcher({"a"});
  const auto values = parameter_sets(2);
  {
    // The answer no lets the batch go on to the end, and its results must be as good as without
    // the question.
    ConsoleAnswer answer("n\n");
    const std::string console = batch(values);
    EXPECT_NE(console.find(question), std::string::npos) << console;
    EXPECT_EQ(simulated_, serial(values));
  }
  // The file is removed after the answer, as it would otherwise raise the same question again.
  EXPECT_FALSE(fs::exists(interrupt));
  {
    ConsoleAnswer answer("yes\n");
    // Calls PLL_MAKE_RUNS directly, because the stop is what is expected here and batch would
    // record it as a failure.
    const std::string console =
        console_of_stop([&] { PLL_MAKE_RUNS(2, values, kCommand, simulated_); });
    EXPECT_NE(console.find(question), std::string::npos) << console;
    EXPECT_NE(console.find("     1  a                     Terminated      \n"), std::string::npos)
        << console;
  }
  EXPECT_FALSE(fs::exists(interrupt));
  // An interrupt ends the runner in the orderly way, with status 0, and leaves no process behind.
  EXPECT_EQ(processes_.wait_for_exit(pid, 10.0), 0);
}

}  // namespace
}  // namespace kalvorin::testing
