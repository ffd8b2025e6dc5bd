// One batch of model runs made serially in this process and on 1, 2, 4 and
// 8 local kalvorin-runner processes, with a model that takes 0.5 s and with
// a trivial one (200 parameters, 20,000 observations). Reports the wall
// time of the batch and the share of it that the dispatcher spent on the
// processor. The runners' start-up search is outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "model/instruction_set.h"
#include "model/model_files.h"
#include "model/model_interface.h"
#include "model/model_run.h"
#include "model/template_writer.h"
#include "parallel/dispatcher.h"
#include "parallel/run_dispatch.h"
#include "platform/env.h"
#include "platform/units.h"

namespace {

using namespace kalvorin;
namespace fs = std::filesystem;

// 64 divides evenly by 1, 2, 4 and 8 runners. With the 0.5 s model the serial batch sleeps for 32
// s in all, and eight equally loaded runners could not finish before 4 s.
constexpr int kRuns = 64;

struct ModelShape {
  int parameters;
  int observations;
  const char* command;
};
const ModelShape kSlowModel{2, 2, "sleep 0.5"};
const ModelShape kTrivialModel{200, 20000, "true"};

// Padding to five digits gives every name the same six characters up to index 99999, for example
// P00007, so the columns of the template line up.
std::string name_of(char prefix, int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%05d", prefix, i);
  return text;
}

// The model's files: a template of every parameter, and an output file that
// is there before any run (the model itself changes nothing).
void write_model_files(const fs::path& dir, const ModelShape& shape) {
  std::ofstream tpl(dir / "m.tpl");
  tpl << "vtf @\n";
  // Between the two @ signs stand the six-character name and six blanks, so the field is 14
  // columns wide with its markers.
  for (int i = 0; i < shape.parameters; ++i) tpl << name_of('P', i) << " @" << name_of('P', i) << "      @\n";
  std::ofstream out(dir / "m.out");
  std::ofstream ins(dir / "m.ins");
  ins << "vif @\n";
  for (int i = 0; i < shape.observations; ++i) {
    out << name_of('O', i) << "  " << 1.0 + i * 1.0e-3 << "\n";
    // One instruction line matches one output line: l1 moves to the next line, w passes the name,
    // and the number after it is read. For index 1 that line is O00001 followed by 1.001.
    ins << "l1 w !" << name_of('O', i) << "!\n";
  }
}

// Owns everything one batch needs: the directory, the runner processes, the unit table and the
// dispatcher. The constructor does all the set-up, so that the caller times only serial_batch or
// parallel_batch, and the destructor undoes it before the next problem is built.
class Problem {
 public:
  Problem(const ModelShape& shape, int nrunners) : shape_(shape) {
    ctx_.VERBOSE = 0;
    root_ = fs::temp_directory_path() / ("kalvorin_parallel_bench_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The names m.tpl, m.ins, main.in and parallel.in are relative, so the working directory must
    // be set before any of them is written or opened.
    fs::current_path(root_);
    write_model_files(root_, shape);
    for (int i = 0; i < shape.parameters; ++i) names_.push_back(name_of('P', i));
    for (int i = 0; i < shape.observations; ++i) observations_.push_back(name_of('O', i));
    read_model_interface();
    for (int r = 0; r < nrunners; ++r) {
      const fs::path dir = root_ / ("r" + std::to_string(r + 1));
      fs::create_directories(dir);
      // Every runner has its own copy of the model's files, so runs made at the same time do not
      // overwrite each other's input and output.
      write_model_files(dir, shape);
      start_runner(dir);
    }
    if (nrunners > 0) start_dispatcher(nrunners);
    for (int j = 0; j < kRuns; ++j) {
      std::vector<double> values;
      // Each run gets different values: the first parameter is 1.0 in run 0 and 1.63 in run 63.
      for (int i = 0; i < shape.parameters; ++i) values.push_back(1.0 + 0.01 * j + 1e-4 * i);
      runs_.push_back(values);
    }
  }

  ~Problem() {
    // The runners are asked to stop first, while the dispatcher still has its state. The kill then
    // ends those that are still up; a process that has already ended keeps its id until waitpid
    // collects it, so the signal cannot reach a stranger.
    if (!pids_.empty()) PLL_STOP_RUNNERS(ctx_, dispatcher_);
    for (pid_t pid : pids_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    PLL_CLN(ctx_, dispatcher_);
    ctx_.units.close_all();
    ctx_.units.forget_opened_files();
    // The working directory is still root_, so the process steps out of it before deleting it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }

  // The runs one after another, the way the serial control loop makes them.
  void serial_batch() {
    for (const std::vector<double>& values : runs_) {
      const ModelRunResult run =
          make_model_run(ctx_, mio_, setup_, {values, shape_.command, 0, 0});
      // A failed run would make the batch look faster than it is, so it ends the benchmark.
      if (run.stage != ModelRunStage::kDone) std::abort();
    }
  }

  void parallel_batch() {
    PLL_MAKE_RUNS(ctx_, dispatcher_, kRuns, runs_, shape_.command, simulated_);
  }

 private:
  void read_model_interface() {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the unit opens it. The input files block stands first because it is read first, and the
    // second read goes on from there in the same unit.
    std::ofstream("main.in") << "BEGIN MODEL_INPUT_FILES KEYWORDS\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\n"
                                "END MODEL_INPUT_FILES\n"
                                "BEGIN MODEL_OUTPUT_FILES KEYWORDS\n  MODOUTFILE=m.out "
                                "INSTRUCTIONFILE=m.ins\nEND MODEL_OUTPUT_FILES\n";
    ctx_.units.open(IN, "main.in", FileStatus::kOld, FileAction::kRead);
    ctx_.units.open(IOUT, "bench.out", FileStatus::kReplace, FileAction::kWrite);
    int ifail = 0;
    MIO_INI_ALLOC(ctx_, mio_, ifail, shape_.parameters);
    MIO_INI_INPUTFILES(ctx_, mio_, IN, IOUT);
    MIO_INI_OUTPUTFILES(ctx_, mio_, IN, IOUT);
    MIO_INI_TEMPLATE(ctx_, mio_, ifail, shape_.parameters, names_, setup_.widths);
    MIO_INI_INSTRUCT1(ctx_, mio_, ifail);
    MIO_INI_INSTRUCTALLOC(ctx_, mio_, shape_.observations, ifail);
    MIO_INI_INSTRUCTSTORE(ctx_, mio_, ifail, 1, {"OBS"});
    if (ifail != 0) std::abort();
    // start_dispatcher opens the same unit for another file. IOUT stays open, since the
    // dispatcher's set-up is given it too.
    ctx_.units.close(IN);
    setup_.parameter_names = names_;
    setup_.double_protocol = 1;
    setup_.observation_names = observations_;
    setup_.read_category = {true};
  }

  void start_runner(const fs::path& dir) {
    // The child points its three standard streams at the null device, so runner output does not
    // mix with the benchmark's report, and then becomes the runner with its directory as the
    // argument.
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl(KALVORIN_RUNNER_EXE, KALVORIN_RUNNER_EXE, dir.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves at once, without flushing buffers or running
      // exit handlers copied from the parent.
      _exit(127);
    }
    pids_.push_back(pid);
  }

  void start_dispatcher(int nrunners) {
    std::string blocks =
        "BEGIN PARALLEL_CONTROL KEYWORDS\n  PARALLEL=yes VERBOSERUNNER=0\nEND PARALLEL_CONTROL\n"
        "BEGIN PARALLEL_RUNNERS KEYWORDS\n";
    // Names and directories follow the constructor's numbering from 1, so entry r2 points to the
    // directory in which the second runner was started.
    for (int r = 1; r <= nrunners; ++r) {
      blocks += "  RUNNERNAME=r" + std::to_string(r) + " RUNNERDIR='" + (root_ / ("r" + std::to_string(r))).string() +
                "/' RUNTIME=1\n";
    }
    std::ofstream("parallel.in") << blocks << "END PARALLEL_RUNNERS\n";
    ctx_.units.open(IN, "parallel.in", FileStatus::kOld, FileAction::kRead);
    ModelInterfaceTable copies;
    int copied = 0;
    MIO_INI_ARRAYS(mio_, copied, MIO_INI_DIMS(mio_), copies);
    bool parallel = false;
    // Wait until every runner is up, so that each batch has all of them.
    usleep(300000);
    PLL_INI_DISPATCHER(ctx_, dispatcher_, IN, IOUT, copies, setup_, parallel);
    ctx_.units.close(IN);
    // Without this check, a dispatcher that did not turn parallel running on would still be timed
    // as if it had.
    if (!parallel) std::abort();
  }

  ModelShape shape_;
  fs::path root_;
  std::vector<std::string> names_;
  std::vector<std::string> observations_;
  // Members are built in the order of declaration, and ctx_ is initialised from system_, so
  // system_ must stay ahead of it.
  SystemEnv system_;
  RunContext ctx_{system_};
  DispatcherState dispatcher_;
  ModelInterfaceTable mio_;
  ModelRunSetup setup_;
  std::vector<pid_t> pids_;
  std::vector<std::vector<double>> runs_;
  std::vector<std::vector<double>> simulated_;
};

// User and system time of this process alone. Runners and models are separate processes and do not
// count.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void batch(benchmark::State& state, const ModelShape& shape) {
  const int nrunners = static_cast<int>(state.range(0));
  // Built before the loop and destroyed after it, so starting and stopping the runners stays out
  // of the measured time.
  Problem problem(shape, nrunners);
  for (auto _ : state) {
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    if (nrunners == 0) {
      problem.serial_batch();
    } else {
      problem.parallel_batch();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    // Processor seconds divided by wall seconds: 0.02 s of work during a 4 s batch gives 0.005.
    state.counters["dispatcher_cpu_share"] = (cpu_seconds() - cpu_start) / wall;
    state.counters["runs"] = kRuns;
  }
}

void BM_SlowModel(benchmark::State& state) { batch(state, kSlowModel); }
void BM_TrivialModel(benchmark::State& state) { batch(state, kTrivialModel); }

// Argument: number of runners; 0 makes the runs serially in this process.
BENCHMARK(BM_SlowModel)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Manual timing reports the wall time passed to SetIterationTime, and the single iteration means
// that each figure comes from one batch of 64 runs.
BENCHMARK(BM_TrivialModel)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
