// What the progress line costs per finished run: off the terminal (the
// usual batch case) it must cost nothing beside a model run; on the
// terminal one clock read and, at most four times a second, a rewrite.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "progress/progress.h"

namespace {

void run_finished(benchmark::State& state, bool on_terminal) {
  std::size_t written = 0;
  kalvorin::SystemEnv system;
  kalvorin::ProgressLine line(system, on_terminal,
                              [&written](std::string_view text) { written += text.size(); });
  line.job_started("SENSITIVITY", 1 << 30);
  for (auto _ : state) line.run_finished();
  benchmark::DoNotOptimize(written);
  line.job_finished();
}

void BM_RunFinishedOffTerminal(benchmark::State& state) { run_finished(state, false); }
void BM_RunFinishedOnTerminal(benchmark::State& state) { run_finished(state, true); }

}  // namespace

BENCHMARK(BM_RunFinishedOffTerminal);
BENCHMARK(BM_RunFinishedOnTerminal);

BENCHMARK_MAIN();
