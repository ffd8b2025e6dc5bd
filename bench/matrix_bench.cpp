// Inverting variance-covariance matrices: one correlated block of growing
// size, and many small blocks, against the reference symmetric eigensolver
// of LAPACK on the same matrices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"
#include "matrix/inverse.h"
#include "matrix/symmetric_eigen.h"
#include "matrix/symmetric_eigen_team.h"

#ifdef KALVORIN_HAVE_LAPACK
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info);
#endif

namespace {

using kalvorin::CDMATRIX;

// Correlation of observations with distance |i - j| decaying as 0.9^|i - j|,
// plus a little on the diagonal: a typical dense, well-conditioned block.
std::vector<double> correlated_block(int n) {
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      a[i + static_cast<std::size_t>(j) * n] =
          std::pow(0.9, std::abs(i - j)) + (i == j ? 0.1 : 0.0);
    }
  }
  return a;
}

// `blocks` copies of the n x n block on the diagonal of one matrix.
CDMATRIX block_diagonal(kalvorin::RunContext& ctx, int blocks, int n) {
  CDMATRIX block;
  kalvorin::UTL_ARR2CDMATRIX_D(ctx, n, n, correlated_block(n), block, 0,
                               "cov");
  CDMATRIX a = block;
  for (int b = 1; b < blocks; ++b) {
    CDMATRIX scratch;
    kalvorin::UTL_COPYCDMATRIX(scratch, a);
    kalvorin::UTL_COMBINESQMATRIX(ctx, scratch, block, a, "cov");
  }
  return a;
}

void run_svd(benchmark::State& state, int blocks, int n) {
  kalvorin::SystemEnv env;
  kalvorin::RunContext ctx(env);
  const CDMATRIX original = block_diagonal(ctx, blocks, n);
  for (auto _ : state) {
    state.PauseTiming();
    CDMATRIX a = original;
    CDMATRIX b;
    state.ResumeTiming();
    const kalvorin::MatrixInversion inversion = kalvorin::UTL_SVD(ctx, a, b);
    if (inversion.ifail != 0) state.SkipWithError("not positive definite");
    benchmark::DoNotOptimize(inversion.logdet);
  }
}

// The block sizes both decompositions are timed on.
void block_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {50, 250, 500, 1000, 2000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

void BM_SvdOneBlock(benchmark::State& state) {
  run_svd(state, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SvdOneBlock)->Apply(block_sizes);

void BM_SvdHundredBlocksOf50(benchmark::State& state) { run_svd(state, 100, 50); }
BENCHMARK(BM_SvdHundredBlocksOf50)->Unit(benchmark::kMillisecond);

#ifdef KALVORIN_HAVE_LAPACK
// Eigenvalues and eigenvectors of each block; LAPACK knows no block structure,
// so the block-diagonal case calls it once per block, its best case.
void run_dsyev(benchmark::State& state, int blocks, int n) {
  const std::vector<double> block = correlated_block(n);
  std::vector<double> a(block.size());
  std::vector<double> w(static_cast<std::size_t>(n));
  int lwork = -1;
  int info = 0;
  double query = 0.0;
  dsyev_("V", "L", &n, a.data(), &n, w.data(), &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      state.PauseTiming();
      a = block;
      state.ResumeTiming();
      dsyev_("V", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
      benchmark::DoNotOptimize(w.data());
    }
  }
}

void BM_DsyevOneBlock(benchmark::State& state) {
  run_dsyev(state, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DsyevOneBlock)->Apply(block_sizes);

void BM_DsyevHundredBlocksOf50(benchmark::State& state) { run_dsyev(state, 100, 50); }
BENCHMARK(BM_DsyevHundredBlocksOf50)->Unit(benchmark::kMillisecond);
#endif

// The report's decomposition of a normal matrix of 1,023 parameters (the
// many-runner case): tridiagonal form, QL iterations and the eigenvector
// product, on one thread (0) or on a team of the given size.
void BM_ReportEigenKernels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto members = static_cast<unsigned>(state.range(1));
  const std::vector<double> original = correlated_block(n);
  kalvorin::SystemEnv env;
  kalvorin::RunContext ctx(env);
  std::vector<double> d(static_cast<std::size_t>(n)), e(d.size()), t(original.size()), work;
  using Clock = std::chrono::steady_clock;
  double phase[3] = {0.0, 0.0, 0.0};
  auto lap = [](Clock::time_point& since, double& into) {
    const Clock::time_point now = Clock::now();
    into += std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> a = original;
    state.ResumeTiming();
    Clock::time_point since = Clock::now();
    if (members == 0) {
      kalvorin::householder_tridiagonalize(a.data(), n, 0, d.data(), e.data(), work);
      lap(since, phase[0]);
      kalvorin::ql_implicit(ctx, n, d.data(), e.data(), [&](int i, double c, double s) {
        kalvorin::rotate_columns(a.data(), n, i, c, s);
      });
      lap(since, phase[1]);
      kalvorin::eigen_product(a.data(), n, d.data(), t.data(), work);
    } else {
      kalvorin::ThreadTeam team(members);
      kalvorin::householder_tridiagonalize(team, a.data(), n, 0, {d.data(), e.data(), work});
      lap(since, phase[0]);
      kalvorin::ColumnRotations rotations(team, a.data(), n);
      kalvorin::ql_implicit(ctx, n, d.data(), e.data(),
                            [&](int i, double c, double s) { rotations.add(i, c, s); });
      rotations.finish();
      lap(since, phase[1]);
      kalvorin::eigen_product(team, a.data(), n, d.data(), t.data(), work);
    }
    lap(since, phase[2]);
    benchmark::DoNotOptimize(t.data());
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["tridiagonal_ms"] = phase[0] / runs;
  state.counters["ql_ms"] = phase[1] / runs;
  state.counters["product_ms"] = phase[2] / runs;
}
BENCHMARK(BM_ReportEigenKernels)
    ->ArgsProduct({{200, 1023}, {0, 1, 4, 8, 15}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
