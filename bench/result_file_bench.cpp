// The result file of one run on a runner ("vrundep.rdy", 3 values a line in
// G24.16), as the large whole-run case makes it: 20,000 simulated values of
// the trivial linear model. Its text made by the runner, written and renamed
// into place, and read back by the dispatcher through the unit table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/thread_team.h"
#include "parallel/signal_files.h"
#include "platform/env.h"
#include "platform/units.h"

namespace {

using namespace kalvorin;
namespace fs = std::filesystem;

// The simulated values of the whole-run benchmark's model for parameters
// near 1: p[j mod n] (1 + j mod 7) + 0.5 p[(31 j + 7) mod n].
std::vector<double> model_values(int m) {
  constexpr int kParameters = 200;
  std::vector<double> p(kParameters);
  for (int i = 0; i < kParameters; ++i) p[static_cast<std::size_t>(i)] = 1.0 + 0.01 * i;
  std::vector<double> y(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) {
    y[static_cast<std::size_t>(j)] = p[static_cast<std::size_t>(j % kParameters)] * (1 + j % 7) +
                                     0.5 * p[static_cast<std::size_t>((31 * j + 7) % kParameters)];
  }
  return y;
}

// The second argument: 0 formats or reads on one thread, 1 with the team
// that runner and dispatcher keep for large results.
std::unique_ptr<ThreadTeam> team_of(const benchmark::State& state) {
  return state.range(1) != 0 ? result_team(static_cast<int>(state.range(0))) : nullptr;
}

void BM_ResultFormat(benchmark::State& state) {
  const std::vector<double> values = model_values(static_cast<int>(state.range(0)));
  const std::unique_ptr<ThreadTeam> team = team_of(state);
  for (auto _ : state) {
    std::string text = format_result(7, values, team.get());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct ScratchDirectory {
  ScratchDirectory() {
    path = fs::temp_directory_path() / ("kalvorin_result_bench_" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~ScratchDirectory() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
  fs::path path;
};

void BM_ResultWriteAndRename(benchmark::State& state) {
  const std::string text = format_result(7, model_values(static_cast<int>(state.range(0))));
  ScratchDirectory dir;
  SystemEnv system;
  RunContext ctx(system);
  for (auto _ : state) {
    if (write_temporary(ctx, dir.file(kResultTempFile), text) != TempWrite::kDone ||
        !rename_into_place(ctx, dir.file(kResultTempFile), dir.file(kResultFile))) {
      state.SkipWithError("the result file was not written");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ResultRead(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::vector<double> values = model_values(m);
  ScratchDirectory dir;
  SystemEnv system;
  RunContext ctx(system);
  if (write_temporary(ctx, dir.file(kResultFile), format_result(7, values)) != TempWrite::kDone) {
    state.SkipWithError("the result file was not written");
    return;
  }
  const std::unique_ptr<ThreadTeam> team = team_of(state);
  std::vector<double> read;
  for (auto _ : state) {
    const int unit = signal_unit(ctx);
    int run = 0;
    ctx.units.open(unit, dir.file(kResultFile), FileStatus::kOld, FileAction::kRead);
    if (!read_result_run(ctx, unit, run) || !read_result_values(ctx, unit, m, read, team.get())) {
      state.SkipWithError("the result file did not read");
      break;
    }
    ctx.units.close(unit);
  }
  // 16 digits: each value back within half a unit of its 16th digit.
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (read.size() != values.size() || std::fabs(read[j] - values[j]) > 1e-15 * std::fabs(values[j])) {
      state.SkipWithError("the values read differ from those written");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ResultFormat)->Args({20000, 0})->Args({20000, 1})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultWriteAndRename)->Arg(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultRead)->Args({20000, 0})->Args({20000, 1})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
