// The sensitivity report of the large case: 200 adjustable parameters and
// 20,000 observations, weights diagonal except for correlated blocks of 5,
// half of the parameters by central differences. Reports the time and the
// heap the report needs beyond its inputs (every operator new counted).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"
#include "matrix/inverse.h"
#include "platform/env.h"
#include "report/group_shares.h"
#include "report/jacobian_binary.h"
#include "report/observation_csv.h"
#include "report/observation_influence.h"
#include "report/sensitivity_analysis.h"
#include "report/sensitivity_report.h"
#include "report/summary_json.h"

namespace {

// Bytes now held through the operators below, and the highest that count has stood since measure
// last reset it. Constant initialization makes both ready for allocations made before main.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// Counts the usable size, not the size asked for, because counted_release has only the pointer to
// go by and must take off the same number. A request for 0 bytes becomes 1, since malloc(0) may
// return null and operator new may not.
void* counted_allocation(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t live = g_live += malloc_usable_size(p);
  std::size_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop ends once live is stored or another thread has
  // stored at least as much. With live 500 and peak read as 400, a rival store of 600 makes peak
  // 600 and nothing is written.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

// The size must be read before the free, since the pointer is invalid afterwards. Deleting null is
// allowed and leaves the count alone.
void counted_release(void* p) {
  if (p == nullptr) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// Replacements of the global operators must stand outside any namespace. The sized deletes ignore
// their size, as the count was made from the usable size.
void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_release(p); }

namespace {

using namespace kalvorin;

constexpr int kParameters = 200;
// These take the last 500 observations; a smaller case would give the diagonal part a negative
// size. Of 20,000 observations 19,500 stay uncorrelated, of 2,000 only 1,500.
constexpr int kCorrelatedBlocks = 100;  // of 5 observations each, at the end
constexpr int kBlock = 5;

// The input points at the sqrt_weights member of its own object, so a LargeCase must stay where it
// was built: a copy would still point into the original.
struct LargeCase {
  std::vector<double> sensitivities;
  std::vector<std::vector<double>> forward, backward;
  CDMATRIX sqrt_weights;
  SensitivityReportInput input;

  explicit LargeCase(int observations) {
    const std::size_t cells = static_cast<std::size_t>(kParameters) * observations;
    sensitivities.resize(cells);
    forward.resize(kParameters);
    backward.resize(kParameters);
    for (int k = 0; k < kParameters; ++k) {
      ReportParameter p;
      p.name = "PAR" + std::to_string(k + 1);
      p.group = "G" + std::to_string(k % 7);
      p.value = 1.0 + 0.01 * k;
      p.bscal = 2.2250738585072014e-308;
      p.isenmethod = k % 2 == 0 ? 2 : 1;
      // Smooth responses of different reach, so that the matrix is full rank.
      for (int i = 0; i < observations; ++i) {
        // The envelope peaks at (k + 0.5) / 200, a different place for each parameter, and falls
        // by a factor e per 0.125 of x; the cosine oscillates faster as k grows.
        const double x = static_cast<double>(i) / observations;
        sensitivities[static_cast<std::size_t>(k) * observations + i] =
            std::exp(-std::fabs(x - (k + 0.5) / kParameters) * 8.0) * std::cos(3.0 * k * x);
      }
      if (p.isenmethod == 2) {
        const double* row = sensitivities.data() + static_cast<std::size_t>(k) * observations;
        forward[k].assign(row, row + observations);
        backward[k].assign(row, row + observations);
        for (double& v : forward[k]) v *= 1.001;
        p.forward_quotients = forward[k];
        p.backward_quotients = backward[k];
      }
      input.parameters.push_back(p);
    }
    for (int i = 0; i < observations; ++i) {
      // Integer arithmetic splits 20,000 observations into 12,000 HEADS, 6,000 FLOWS and 2,000
      // CONC. The two values differ by a wave of amplitude about 0.1, so the residuals vary.
      input.observations.push_back(
          {"OBS" + std::to_string(i + 1),
           i < observations * 3 / 5    ? "HEADS"
           : i < observations * 9 / 10 ? "FLOWS"
                                       : "CONC",
           100.0 + std::sin(0.37 * i), 100.0 + 0.9 * std::sin(0.37 * i + 0.01)});
    }
    // Variance-covariance: diagonal, then blocks of 0.5^|i-j|.
    const int diagonal = observations - kCorrelatedBlocks * kBlock;
    SystemEnv env;
    RunContext ctx(env);
    CDMATRIX vc;
    UTL_VEC2CDMATRIX_D(ctx, diagonal, std::vector<double>(diagonal, 0.04),
                       vc);
    // The block is symmetric, so row or column order gives the same result: 1 on the diagonal,
    // down to 0.5^4 = 0.0625 in the far corners.
    std::vector<double> block(kBlock * kBlock);
    for (int c = 0; c < kBlock; ++c) {
      for (int r = 0; r < kBlock; ++r) block[c * kBlock + r] = std::pow(0.5, std::abs(r - c));
    }
    CDMATRIX one_block;
    UTL_ARR2CDMATRIX_D(ctx, kBlock, kBlock, block, one_block);
    for (int b = 0; b < kCorrelatedBlocks; ++b) {
      CDMATRIX scratch;
      // The matrix so far is both an operand and the target of the combination, so it is read from
      // a copy. The passes take the large case from 19,500 to 20,000 rows.
      UTL_COPYCDMATRIX(scratch, vc);
      UTL_COMBINESQMATRIX(ctx, scratch, one_block, vc);
    }
    UTL_SVD(ctx, vc, sqrt_weights);
    input.sensitivities = sensitivities;
    input.sqrt_weights = &sqrt_weights;
  }
};

// Keeps one case at a time and frees it before building one of another size, so two are never held
// together. A reference returned earlier dangles after such a call. In registration order 20,000
// is built, then 2,000, then 20,000 again, which the later benchmarks reuse.
const LargeCase& large_case(int observations) {
  static const LargeCase* c = nullptr;
  if (c == nullptr || static_cast<int>(c->input.observations.size()) != observations) {
    delete c;
    c = new LargeCase(observations);
  }
  return *c;
}

// Runs ACTION per iteration and reports the largest heap it held beyond
// what was live before it.
template <typename Action>
void measure(benchmark::State& state, Action&& action) {
  const LargeCase& c = large_case(static_cast<int>(state.range(0)));
  std::size_t extra = 0;
  for (auto _ : state) {
    // Starting the peak at the live count leaves the inputs out. It can only rise from there, so
    // the unsigned difference cannot wrap: 100 MiB before and a peak of 130 give 30.
    const std::size_t before = g_live.load();
    g_peak = before;
    action(c.input);
    extra = std::max(extra, g_peak.load() - before);
  }
  state.counters["extra_MiB"] = static_cast<double>(extra) / (1024.0 * 1024.0);
}

void BM_WholeReport(benchmark::State& state) {
  SystemEnv system;
  RunContext ctx(system);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "kalvorin_report_bench";
  std::filesystem::create_directories(dir);
  const std::string root = (dir / "large").string();
  measure(state, [&](const SensitivityReportInput& input) {
    write_sensitivity_report(ctx, input, root);
  });
  // Must be read before the directory is removed. The unit is 10^6 bytes, whereas extra_MiB uses
  // 2^20.
  state.counters["page_MB"] =
      static_cast<double>(std::filesystem::file_size(root + ".report.html")) / 1e6;
  std::filesystem::remove_all(dir);
}
// 2,000 observations: the largest page with one heat-map row per observation.
BENCHMARK(BM_WholeReport)->Arg(20000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnalysisOnly(benchmark::State& state) {
  SystemEnv system;
  RunContext ctx(system);
  measure(state, [&](const SensitivityReportInput& input) {
    SensitivityAnalysis a = analyse_sensitivities(ctx, input);
    benchmark::DoNotOptimize(a.singular_values.data());
  });
}
BENCHMARK(BM_AnalysisOnly)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the files about the observations add to the analysis: leverages and
// Cook's distances, the group shares, the residuals, groups and
// sensitivities files, the binary Jacobian and the summary.
void BM_ObservationFiles(benchmark::State& state) {
  SystemEnv system;
  RunContext ctx(system);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "kalvorin_report_bench_observations";
  std::filesystem::create_directories(dir);
  const std::string root = (dir / "large").string();
  const LargeCase& c = large_case(static_cast<int>(state.range(0)));
  // Made before measure starts, so neither its time nor its heap counts. measure asks large_case
  // for the same count and gets the same object, so the analysis belongs to the input the action
  // receives.
  const SensitivityAnalysis analysis = analyse_sensitivities(ctx, c.input);
  measure(state, [&](const SensitivityReportInput& input) {
    // The order follows the data: group_shares needs the influence, and the summary needs both.
    const ObservationInfluence influence = observation_influence(ctx, input, analysis);
    const std::vector<GroupShare> groups = group_shares(ctx, input, influence);
    write_residuals_csv(ctx, root + ".residuals.csv", input, influence);
    write_groups_csv(ctx, root + ".groups.csv", input, groups);
    write_sensitivities_csv(ctx, root + ".sensitivities.csv", input);
    write_jacobian_binary(ctx, root + ".jcb", input);
    write_summary_json(ctx, root + ".summary.json", input, analysis, influence,
                       groups);
  });
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ObservationFiles)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The leverages alone (the factor of the inverse normal matrix and one
// pass over the rows).
void BM_Leverages(benchmark::State& state) {
  SystemEnv system;
  RunContext ctx(system);
  const LargeCase& c = large_case(static_cast<int>(state.range(0)));
  const SensitivityAnalysis analysis = analyse_sensitivities(ctx, c.input);
  measure(state, [&](const SensitivityReportInput& input) {
    const ObservationInfluence influence = observation_influence(ctx, input, analysis);
    benchmark::DoNotOptimize(influence.leverage.data());
  });
}
BENCHMARK(BM_Leverages)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
