// A runner played inside the test process: at each pause of the dispatcher
// (FakeEnv's clock advancing) it looks at its directory and answers the way
// a runner program would, with the faults a test asks for.
#ifndef KALVORIN_TESTS_FAKE_RUNNER_H_
#define KALVORIN_TESTS_FAKE_RUNNER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "parallel/signal_files.h"
#include "platform/units.h"
#include "fake_env.h"
#include "test_util.h"

namespace kalvorin::testing {

class FakeRunner {
 public:
  // kJunkRunNumber and kTooFewValues spoil the result file; kFailInPlace
  // fails writing its report in place, a few characters at each step.
  enum class Fault {
    kNone, kWrongRunNumber, kFailOnRun, kSilent, kStopsDuringRun, kJunkRunNumber, kTooFewValues,
    kFailInPlace
  };

  // DIR is created; it is named with its final slash.
  explicit FakeRunner(std::string dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_);
  }

  double announce_at = 0.0;   // clock time at which it announces itself
  double run_seconds = 1.0;   // duration of each model run
  Fault fault = Fault::kNone;
  int fault_run = 0;          // the run the fault strikes (0: the first)
  bool answers_stop = true;
  bool fault_every_run = false;  // the fault strikes every run, not once

  int descriptions = 0;             // model descriptions taken
  std::vector<int> runs_started;    // run numbers, in order
  std::vector<int> runs_finished;
  std::string stop_signal;          // text of the last "vdispatch.fin"

  const std::string& dir() const { return dir_; }
  std::string path(const char* name) const { return dir_ + name; }
  bool exists(const char* name) const { return std::filesystem::exists(path(name)); }

  // The simulated values of a run: the sum and the product of its values.
  static std::vector<double> model(const std::vector<double>& values) {
    double sum = 0.0, product = 1.0;
    for (double v : values) {
      sum += v;
      product *= v;
    }
    return {sum, product};
  }

  void step(double now) {
    if (!report_left_.empty()) {
      // The report grows in place: the dispatcher may look at any moment.
      std::ofstream(path(kRunnerFailedFile), std::ios::app) << report_left_.substr(0, 4);
      report_left_.erase(0, 4);
      if (report_left_.empty()) write_file(path(kRunnerStoppedFile), "");
      return;
    }
    if (stopped_) return;
    // It announces itself, again whenever the announcement is taken, until a
    // description comes; the announcement then stays, as a runner leaves it.
    if (now >= announce_at && descriptions == 0 && !exists(kRunnerReadyFile)) {
      write_file(path(kRunnerReadyFile), "");
    }
    if (exists(kDescriptionFile)) {
      std::filesystem::remove(path(kDescriptionFile));
      ++descriptions;
    }
    if (!busy_ && exists(kAssignmentFile)) take_run(now);
    if (busy_ && now >= run_end_) finish_run();
    if (exists(kStopSignalFile) && answers_stop) {
      stop_signal = read_file(path(kStopSignalFile));
      std::filesystem::remove(path(kStopSignalFile));
      std::filesystem::remove(path(kRunnerReadyFile));
      write_file(path(kRunnerStoppedFile), "");
      stopped_ = true;
    }
  }

 private:
  // A fault strikes once: on run FAULT_RUN, or on the first run when 0.
  bool strikes(int run) {
    if (fault == Fault::kNone || fault_used_ || (fault_run != 0 && fault_run != run)) return false;
    fault_used_ = !fault_every_run;
    return true;
  }

  void take_run(double now) {
    const int unit = 990;
    RunContext& ctx = own_.ctx;
    if (ctx.units.open(unit, path(kAssignmentFile), FileStatus::kOld, FileAction::kRead) != 0)
      return;
    RunAssignment a;
    std::string failed;
    const bool read = read_assignment(ctx, unit, npt_of_file(), a, failed);
    ctx.units.close(unit, true);
    if (!read) return;
    current_ = a;
    runs_started.push_back(a.RUNNUMBER);
    busy_ = true;
    run_end_ = now + run_seconds;
  }

  // The number of values in the assignment: every slot of its value lines.
  int npt_of_file() const {
    const std::vector<std::string> lines = read_lines(path(kAssignmentFile));
    int n = 0;
    for (std::size_t i = 3; i < lines.size(); ++i) n += static_cast<int>(lines[i].size() / 25);
    return n;
  }

  void finish_run() {
    busy_ = false;
    const int run = current_.RUNNUMBER;
    const bool faulty = strikes(run);
    if (faulty && fault == Fault::kSilent) {
      stopped_ = true;  // killed: never answers again, its announcement left behind
      return;
    }
    if (faulty && fault == Fault::kStopsDuringRun) {
      std::filesystem::remove(path(kRunnerReadyFile));
      write_file(path(kRunnerStoppedFile), "");
      stopped_ = true;
      return;
    }
    if (faulty && fault == Fault::kFailOnRun) {
      std::filesystem::remove(path(kRunnerReadyFile));
      write_file(path(kRunnerFailedFile), " Model crashed  Error: run " + std::to_string(run) + "\n");
      write_file(path(kRunnerStoppedFile), "");
      stopped_ = true;
      return;
    }
    if (faulty && fault == Fault::kFailInPlace) {
      std::filesystem::remove(path(kRunnerReadyFile));
      write_file(path(kRunnerFailedFile), "");
      report_left_ = " Model crashed  Error: run " + std::to_string(run) + "\n";
      stopped_ = true;
      return;
    }
    const int reported = faulty && fault == Fault::kWrongRunNumber ? run + 100 : run;
    std::string result = format_result(reported, model(current_.RUNVALUES));
    if (faulty && fault == Fault::kJunkRunNumber) result = "  run one\n" + result.substr(11);
    if (faulty && fault == Fault::kTooFewValues) result = result.substr(0, 11 + 26) + "\n";
    write_file(path(kResultFile), result);
    runs_finished.push_back(run);
  }

  std::string dir_;
  TestContext own_;  // the runner's process, apart from the dispatcher's
  bool busy_ = false;
  bool stopped_ = false;
  bool fault_used_ = false;
  double run_end_ = 0.0;
  RunAssignment current_;
  std::string report_left_;  // of a report being written in place
};

// A test with fake runners in directories of a TempDir, stepped by the
// fake clock whenever the code under test pauses.
class FakeRunnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.on_sleep = [this] {
      for (auto& runner : runners_) runner->step(env_.now_seconds);
    };
  }
  FakeRunner& add_runner(const std::string& name) {
    runners_.push_back(std::make_unique<FakeRunner>(dir_.path() + "/" + name + "/"));
    return *runners_.back();
  }

  // A PARALLEL_RUNNERS block of one row per runner added, named r1, r2, ...
  std::string runner_rows(const std::string& extra = " RUNTIME=5") const {
    std::string block = "BEGIN PARALLEL_RUNNERS KEYWORDS\n";
    for (std::size_t i = 0; i < runners_.size(); ++i) {
      block += "  RUNNERNAME=r" + std::to_string(i + 1) + " RUNNERDIR='" + runners_[i]->dir() +
               "'" + extra + "\n";
    }
    return block + "END PARALLEL_RUNNERS\n";
  }

  TempDir dir_;
  // The dispatcher's run context, on the fake clock; fresh_context() gives
  // the next case of a table one of its own.
  RunContext& ctx() { return *context_; }
  void fresh_context() { context_ = std::make_unique<RunContext>(env_); }

  FakeEnv env_;
  std::unique_ptr<RunContext> context_ = std::make_unique<RunContext>(env_);
  std::vector<std::unique_ptr<FakeRunner>> runners_;
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_FAKE_RUNNER_H_
