// The dispatcher in this process against real kalvorin-runner processes,
// each in a directory of its own with a real model, and the same runs made
// serially in this process as the oracle.
#ifndef KALVORIN_TESTS_E2E_PARALLEL_RUNS_FIXTURE_H_
#define KALVORIN_TESTS_E2E_PARALLEL_RUNS_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "platform/units.h"
#include "runner_processes.h"

namespace kalvorin::testing {

namespace fs = std::filesystem;

inline const char* const kTemplate = "vtf @\nvalues @A         @ @B         @\n";
inline const char* const kInstructions = "vif @\nl1 w !SUM! w !PRODUCT!\n";
// The model: the sum and the product of its two input values.
inline const char* const kModel =
    "awk '{ printf \"result %.10e %.10e\\n\", $2 + $3, $2 * $3 }' m.in > m.out\n";
inline const char* const kCommand = "sh model.sh";

inline const std::vector<std::string> kNames = {"A", "B"};
inline const std::vector<std::string> kObservations = {"SUM", "PRODUCT"};

// Every file name of the protocol that may be left in a runner directory.
inline const char* const kSignalFiles[] = {kRunnerReadyFile,   kDescriptionFile,  kAssignmentFile,
                                    kResultFile,        kRunnerStoppedFile, kRunnerFailedFile,
                                    kStopSignalFile,    kDispatcherTempFile, kStopTempFile,
                                    kResultTempFile,    kFailureTempFile};

class ParallelRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_model_files(dir_.path() + "/", kModel);
    read_model_interface();
  }

  void TearDown() override {
    processes_.end_all();
  }

  static void write_model_files(const std::string& dir, const std::string& model) {
    write_file(dir + "m.tpl", kTemplate);
    write_file(dir + "m.ins", kInstructions);
    write_file(dir + "model.sh", model);
  }

  // The dispatcher's own model interface, read from its blocks.
  void read_model_interface() {
    open_main_input(
        ctx(), "BEGIN MODEL_INPUT_FILES KEYWORDS\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\n"
        "END MODEL_INPUT_FILES\n"
        "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins\n"
        "END MODEL_OUTPUT_FILES\n");
    CapturedOutput out(ctx().units, "model_interface.out");
    int ifail = 0;
    MIO_INI_ALLOC(ctx(), mio_, ifail, 2);
    MIO_INI_INPUTFILES(ctx(), mio_, IN, IOUT);
    MIO_INI_OUTPUTFILES(ctx(), mio_, IN, IOUT);
    MIO_INI_TEMPLATE(ctx(), mio_, ifail, 2, kNames, setup_.widths);
    ASSERT_EQ(ifail, 0) << ctx().ERROR_TEXT;
    MIO_INI_INSTRUCT1(ctx(), mio_, ifail);
    MIO_INI_INSTRUCTALLOC(ctx(), mio_, 2, ifail);
    MIO_INI_INSTRUCTSTORE(ctx(), mio_, ifail, 1, {"OBS"});
    ASSERT_EQ(ifail, 0) << ctx().ERROR_TEXT;
    ctx().units.close(IN);
    setup_.parameter_names = kNames;
    setup_.nopoint = 0;
    setup_.double_protocol = 1;
    setup_.observation_names = kObservations;
    setup_.read_category = {true};
  }

  // A runner directory NAME holding the model files, with MODEL as its model.
  std::string runner_dir(const std::string& name, const std::string& model = kModel) {
    const std::string dir = dir_.path() + "/" + name + "/";
    fs::create_directories(dir);
    write_model_files(dir, model);
    return dir;
  }

  pid_t start_runner(const std::string& name) {
    const pid_t pid = processes_.start(dir_.path() + "/" + name, dir_.path() + "/" + name + ".log");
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
      blocks += "  RUNNERNAME=" + names[i] + " RUNNERDIR='" + dir_.path() + "/" + names[i] + "/'";
      if (i < runtimes.size()) blocks += " RUNTIME=" + std::to_string(runtimes[i]);
      blocks += "\n";
    }
    open_main_input(ctx(), blocks + "END PARALLEL_RUNNERS\n");
    CapturedOutput out(ctx().units, "dispatcher.out");
    ModelInterfaceTable copies;
    int copied = 0;
    MIO_INI_ARRAYS(mio_, copied, MIO_INI_DIMS(mio_), copies);
    bool parallel = false;
    ::testing::internal::CaptureStdout();
    try {
      PLL_INI_DISPATCHER(ctx(), dispatcher_, IN, IOUT, copies, setup_, parallel);
    } catch (const StopRequest&) {
      ADD_FAILURE() << "start-up stopped:\n" << ::testing::internal::GetCapturedStdout();
      return {};
    }
    ctx().units.close(IN);
    EXPECT_TRUE(parallel);
    return ::testing::internal::GetCapturedStdout();
  }

  static std::vector<std::vector<double>> parameter_sets(int n) {
    std::vector<std::vector<double>> values;
    for (int j = 1; j <= n; ++j) values.push_back({0.37 * j, 1.1 + j});
    return values;
  }

  // The batch on the runners; its console output.
  std::string batch(const std::vector<std::vector<double>>& values) {
    ::testing::internal::CaptureStdout();
    try {
      PLL_MAKE_RUNS(ctx(), dispatcher_, static_cast<int>(values.size()), values, kCommand,
                    simulated_);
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
      const ModelRunResult run =
          make_model_run(ctx(), mio_, setup_, {v, kCommand, 0, 0});
      EXPECT_EQ(run.stage, ModelRunStage::kDone) << ctx().ERROR_TEXT;
      results.push_back(run.simulated);
    }
    return results;
  }

  std::string stop_runners() {
    ::testing::internal::CaptureStdout();
    PLL_STOP_RUNNERS(ctx(), dispatcher_);
    return ::testing::internal::GetCapturedStdout();
  }

  std::vector<std::string> files_left(const std::string& name) const {
    std::vector<std::string> left;
    for (const char* file : kSignalFiles) {
      if (fs::exists(dir_.path() + "/" + name + "/" + file)) left.push_back(file);
    }
    return left;
  }

  TempDir dir_;
  RunnerProcesses processes_;
  // The dispatcher's run context; fresh_context() gives the next case of a
  // table one of its own.
  RunContext& ctx() { return context_->ctx; }
  void fresh_context() { context_ = std::make_unique<TestContext>(); }
  std::unique_ptr<TestContext> context_ = std::make_unique<TestContext>();
  DispatcherState dispatcher_;
  ModelInterfaceTable mio_;
  ModelRunSetup setup_;
  std::vector<std::vector<double>> simulated_;
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_E2E_PARALLEL_RUNS_FIXTURE_H_
