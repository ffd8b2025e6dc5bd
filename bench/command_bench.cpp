// What a model run costs beside the model: starting a command and waiting
// for it, with and without the once-a-second tick of the progress line (a
// process descriptor and poll in place of a blocking wait), and deleting
// the last run's output before the next; a program started directly
// against the same program through the shell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/command.h"
#include "platform/shell_check.h"
#include "platform/units.h"

namespace {

void BM_RunCommand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kalvorin::run_command("true"));
}

void BM_RunCommandTicking(benchmark::State& state) {
  int ticks = 0;
  const auto tick = [&ticks] { ++ticks; };
  for (auto _ : state) benchmark::DoNotOptimize(kalvorin::run_command("true", tick));
  benchmark::DoNotOptimize(ticks);
}

// A plain line starts its program directly once the shell has been probed
// (the probe is made before the timing); quoting the program's name sends
// the same line through the shell.
void run_repeatedly(benchmark::State& state, const char* command, bool ticking) {
  int ticks = 0;
  std::function<void()> tick;
  if (ticking) tick = [&ticks] { ++ticks; };
  kalvorin::ShellCheck shell;
  if (!kalvorin::command_starts_directly("/bin/true", shell)) state.SkipWithError("no direct start");
  for (auto _ : state) benchmark::DoNotOptimize(kalvorin::run_command(command, tick, &shell));
  benchmark::DoNotOptimize(ticks);
}

// The probe of the shell, made once per run of a program (and again after a
// change of directory or environment).
void BM_ProbeShell(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kalvorin::probe_shell("/bin/sh"));
}

void BM_RunProgramDirectly(benchmark::State& state) { run_repeatedly(state, "/bin/true", false); }
void BM_RunProgramThroughShell(benchmark::State& state) {
  run_repeatedly(state, "'/bin/true'", false);
}
void BM_RunProgramDirectlyTicking(benchmark::State& state) {
  run_repeatedly(state, "/bin/true", true);
}
void BM_RunProgramThroughShellTicking(benchmark::State& state) {
  run_repeatedly(state, "'/bin/true'", true);
}

// The output file is there, as after every run but the first.
void BM_RemoveOutputFile(benchmark::State& state) {
  const std::string name = "command_bench.out";
  for (auto _ : state) {
    state.PauseTiming();
    if (std::FILE* file = std::fopen(name.c_str(), "w")) std::fclose(file);
    state.ResumeTiming();
    benchmark::DoNotOptimize(kalvorin::file_remove_if_present(name));
  }
}

void BM_RemoveMissingFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kalvorin::file_remove_if_present("no-such.out"));
}

}  // namespace

BENCHMARK(BM_RunCommand);
BENCHMARK(BM_RunCommandTicking);
BENCHMARK(BM_RunProgramDirectly);
BENCHMARK(BM_RunProgramThroughShell);
BENCHMARK(BM_RunProgramDirectlyTicking);
BENCHMARK(BM_RunProgramThroughShellTicking);
BENCHMARK(BM_ProbeShell);
BENCHMARK(BM_RemoveOutputFile);
BENCHMARK(BM_RemoveMissingFile);

BENCHMARK_MAIN();
