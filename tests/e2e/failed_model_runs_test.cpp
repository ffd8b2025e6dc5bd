// Whole runs with a model that works once and then fails: it exits with an
// error without writing, is killed, or writes its output only after it has
// ended; serially, on a runner, and with a derivatives file. The output of
// the run before (or of an earlier job) must never pass for the failed
// run's own: each ends with exit status 1, naming the file, and no "_su"
// file. A model that writes good output and exits with status 3 only adds
// warnings on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "control_loop_fixture.h"
#include "runner_processes.h"

namespace kalvorin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kWrite =
    "awk '$1 == \"p\" { p = $2 } $1 == \"q\" { q = $2 } END { print p + q; print p + 2*q;"
    " print p + 3*q }' m.in > m.out\n";

// A model that writes m.out on its first run and does FAILURE on every
// later run ("ran" marks the first).
std::string fails_after_first_run(const std::string& failure) {
  return "#!/bin/sh\nif [ -e ran ]; then\n" + failure + "\nfi\ntouch ran\n" + kWrite;
}

struct Outputs {
  int exit_status = -1;
  std::string out;     // standard output, clock lines masked
  std::string err;     // standard error
  std::string output;  // KALVORIN.out, clock lines masked
};

Outputs run_in_current_directory() {
  Outputs o;
  const ProcessResult run = run_process(std::string("'") + KALVORIN_EXE + "' main.in 2>err.txt");
  o.exit_status = run.exit_status;
  o.out = mask_clock_lines(run.output);
  o.err = read_file("err.txt");
  o.output = mask_clock_lines(read_file("KALVORIN.out"));
  return o;
}

// The line of TEXT that starts with START; empty when there is none.
std::string line_starting(const std::string& text, const std::string& start) {
  std::size_t at = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
  if (at == std::string::npos) return {};
  if (text[at] == '\n') ++at;
  return text.substr(at, text.find('\n', at) - at);
}

// Waits up to SECONDS for FILE to appear.
bool appears(const std::string& file, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct Failure {
  const char* what;
  std::string commands;  // shell lines of every run after the first
  std::string status;    // how the warning names the ending; empty: no warning
};

const Failure kFailures[] = {
    {"exits with status 1 without writing", "exit 1", "exit status 1"},
    {"killed by a signal", "kill -KILL $$", "signal 9"},
    // Long after the program has given up looking for the file.
    {"writes its output after it has ended",
     "(sleep 1; " + kWrite.substr(0, kWrite.size() - 1) + "; touch late.done) &\nexit 0", ""},
};

TEST(FailedModelRuns, SeriallyTheStaleOutputIsNeverRead) {
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    Problem p = model_problem({}, kLinearParameters);
    p.other_files = {{"model.sh", fails_after_first_run(f.commands)}};
    p.write();
    const Outputs run = run_in_current_directory();
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.out.find("cannot open model output file m.out."), std::string::npos) << run.out;
    EXPECT_NE(run.output.find("Error in instruction: \"Error reading model output file(s): "
                              "cannot open model output file m.out.\""),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("UNSCALED SENSITIVITIES"), std::string::npos);
    EXPECT_FALSE(fs::exists("run1._su"));
    // The first sensitivity run is the one that broke.
    const std::string run_named = "run 1 of 2 (SENSITIVITY job, parameter \"p\" perturbed): ";
    if (f.status.empty()) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(appears("late.done", 10.0));
    } else {
      // A shell that waits for the model reports its signal as a status.
      const std::string warning = line_starting(
          run.err, "kalvorin: warning: " + run_named + "command \"sh model.sh\" ended with ");
      EXPECT_NE(warning.find(f.status), std::string::npos) << run.err;
      EXPECT_NE(line_starting(run.err, "kalvorin: error: " + run_named).find(f.status),
                std::string::npos)
          << run.err;
    }
  }
}

TEST(FailedModelRuns, GoodOutputWithAnErrorStatusOnlyWarns) {
  auto run_with = [](const std::string& ending) {
    TempDir dir;
    Problem p = model_problem({}, kLinearParameters);
    p.other_files = {{"model.sh", "#!/bin/sh\n" + kWrite + ending}};
    p.write();
    Outputs run = run_in_current_directory();
    EXPECT_TRUE(fs::exists("run1._su"));
    return run;
  };
  const Outputs clean = run_with("exit 0\n");
  const Outputs status3 = run_with("exit 3\n");
  EXPECT_EQ(clean.exit_status, 0);
  EXPECT_EQ(status3.exit_status, 0);
  EXPECT_EQ(status3.out, clean.out);
  EXPECT_EQ(status3.output, clean.output);
  EXPECT_EQ(clean.err, "");
  const std::string tail = ": command \"sh model.sh\" ended with exit status 3\n";
  EXPECT_EQ(
      status3.err,
      "kalvorin: warning: run 1 of 1 (FORWARD job, base values)" + tail +
          "kalvorin: warning: run 1 of 2 (SENSITIVITY job, parameter \"p\" perturbed)" + tail +
          "kalvorin: warning: run 2 of 2 (SENSITIVITY job, parameter \"q\" perturbed)" + tail);
}

// A derivatives file left by an earlier job is not read as the result of a
// derivatives run that failed.
TEST(FailedModelRuns, AStaleDerivativesFileIsNeverRead) {
  TempDir dir;
  Problem p = model_problem({},
                            "BEGIN PARAMETER_DATA\n"
                            "  PARAMNAME=p STARTVALUE=2.0 ADJUSTABLE=yes ISENMETHOD=0\n"
                            "  PARAMNAME=q STARTVALUE=4.0 ADJUSTABLE=yes ISENMETHOD=0\n"
                            "END PARAMETER_DATA\n");
  p.options = "BEGIN OPTIONS\n  DERIVATIVES_INTERFACE=m.di\nEND OPTIONS\n";
  p.commands =
      "BEGIN MODEL_COMMAND_LINES\n  COMMAND='sh model.sh f' PURPOSE=forward\n"
      "  COMMAND='sh model.sh d' PURPOSE=derivatives\nEND MODEL_COMMAND_LINES\n";
  p.other_files = {
      // The derivatives run writes m.out but not its derivatives.
      {"model.sh", "#!/bin/sh\n" + kWrite + "if [ \"$1\" = d ]; then exit 2; fi\n"},
      {"m.di", "derivs.dat\n0\n3 2\nROW/DEP\n(FREE)\nPARAMETERS\np q\nDEPENDENTS\no1 o2 o3\n"},
      {"derivs.dat", "1 1\n2 2\n3 3\n"}};
  p.write();
  const Outputs run = run_in_current_directory();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(ends_with(from_first_job(run.output),
                        "\n ERROR: File of model-calculated derivatives \"derivs.dat\"\n"
                        " does not exist (SEN_UEV_POPX_METHOD0)\n"))
      << run.output;
  EXPECT_FALSE(fs::exists("run1._su"));
  EXPECT_NE(run.err.find("kalvorin: warning: run 1 of 1 (SENSITIVITY job, base values): command "
                         "\"sh model.sh d\" ended with exit status 2\n"),
            std::string::npos)
      << run.err;
}

// On a runner the same: its directory holds the output of an earlier run,
// which must not come back as the failed run's values.
TEST(FailedModelRuns, OnARunnerTheStaleOutputIsNeverRead) {
  for (const Failure& f : kFailures) {
    if (f.status.empty()) continue;  // a late writer on a runner is the same deletion
    SCOPED_TRACE(f.what);
    TempDir dir;
    RunnerProcesses runners;
    Problem p = model_problem({}, kLinearParameters);
    p.other_files = {{"model.sh", fails_after_first_run(f.commands)}};
    p.model_output_files +=
        "BEGIN PARALLEL_CONTROL\n  PARALLEL=yes OPERATINGSYSTEM=unix\nEND PARALLEL_CONTROL\n"
        "BEGIN PARALLEL_RUNNERS TABLE\n  NROW=1 NCOL=3 COLUMNLABELS\n"
        "  RUNNERNAME RUNNERDIR RUNTIME\n  r1 r1/ 1.0\nEND PARALLEL_RUNNERS\n";
    p.write();
    fs::create_directory("r1");
    for (const char* file : {"m.tpl", "m.ins", "model.sh"})
      fs::copy_file(file, fs::path("r1") / file);
    // The runner's model has run before, and its output is still there.
    write_file("r1/ran", "");
    write_file("r1/m.out", "2\n4\n6\n");
    const pid_t runner = runners.start("r1", "r1.log");
    ASSERT_GT(runner, 0);
    const Outputs run = run_in_current_directory();
    EXPECT_EQ(run.exit_status, 1) << run.out;
    EXPECT_NE(run.out.find("cannot open model output file m.out."), std::string::npos) << run.out;
    EXPECT_EQ(run.output.find("UNSCALED SENSITIVITIES"), std::string::npos);
    EXPECT_FALSE(fs::exists("run1._su"));
    EXPECT_EQ(runners.wait_for_exit(runner, 20.0), 1);
    const std::string log = read_file("r1.log");
    EXPECT_NE(line_starting(log,
                            "kalvorin-runner: warning: run 1 of 2: command \"sh model.sh\" "
                            "ended with ")
                  .find(f.status),
              std::string::npos)
        << log;
    EXPECT_NE(line_starting(log, "kalvorin-runner: error: run 1 of 2: ").find(f.status),
              std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace kalvorin::testing
