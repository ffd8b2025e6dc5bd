// The sensitivity work of a job with 200 adjustable parameters and 20,000
// observations (forward differences, 201 runs): the quotients, the table in
// the main output file, the "_su" file, and reading the same sensitivities
// from a model's derivatives file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/run_context.h"
#include "dx/dx_files.h"
#include "platform/env.h"
#include "platform/units.h"
#include "sensitivity/derivatives_interface.h"
#include "sensitivity/sensitivity_computation.h"
#include "sensitivity/sensitivity_output.h"
#include "sensitivity/sensitivity_state.h"

namespace {

using namespace kalvorin;

constexpr int kAdjustable = 200;
constexpr int kObservations = 20000;

// system stands before ctx because members are initialized in order of declaration and ctx is
// built from it.
struct Fixture {
  SystemEnv system;
  RunContext ctx{system};
  std::vector<std::string> parameters;
  std::vector<std::string> observations;
  std::vector<int> iptr;
  std::vector<int> isenmethod;
  std::vector<double> runs;  // observations x parameters, column-major
  std::vector<double> base;
  SensitivityMatrix matrix{kAdjustable, kObservations};
  SensitivityState sensitivity;
  // The columns that none of the routines measured here reads.
  const std::vector<double> no_values;
  const std::vector<bool> no_flags;
  const std::vector<int> no_ints;

  // Only the method list differs between callers: isenmethod, with 1 for every parameter, or the
  // zeros of BM_ReadDerivativesFile.
  SensitivityProblem problem(const std::vector<int>& methods) const {
    return {.parameter_names = parameters,
            .values = no_values,
            .adjustable = no_flags,
            .ln = no_ints,
            .bscal = no_values,
            .isenmethod = methods,
            .template_width = no_ints,
            .iptr = iptr,
            .increments = no_values,
            .dependent_names = observations};
  }

  Fixture() {
    const auto dir = std::filesystem::temp_directory_path() / "kalvorin_sensitivity_bench";
    std::filesystem::create_directories(dir);
    // Changes the working directory of the whole process, so the relative file names used below
    // land in the scratch directory.
    std::filesystem::current_path(dir);
    ctx.VERBOSE = 0;
    for (int k = 1; k <= kAdjustable; ++k) {
      parameters.push_back("p" + std::to_string(k));
      iptr.push_back(k);
      isenmethod.push_back(1);
    }
    for (int j = 1; j <= kObservations; ++j) observations.push_back("obs" + std::to_string(j));
    base.assign(kObservations, 1.0);
    runs.resize(static_cast<std::size_t>(kObservations) * kAdjustable);
    // Values run from 1.000 to 1.996. As 20,000 mod 997 is 60, each column starts 60 steps further
    // into the cycle than the one before: the first at 1.000, the second at 1.060.
    for (std::size_t n = 0; n < runs.size(); ++n)
      runs[n] = 1.0 + 1e-3 * static_cast<double>(n % 997);
    SEN_INI(ctx, sensitivity, "", IOUT, problem(isenmethod));
    // No model runs here, so the divisors are filled in by hand, one per parameter.
    sensitivity.divisor.assign(kAdjustable, 0.02);
  }
};

// Built on the first call, ahead of the timing loop, and then shared. Results carry over: the
// table and "_su" benchmarks write the matrix that BM_Quotients left, so the order of registration
// matters.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Quotients(benchmark::State& state) {
  Fixture& f = fixture();
  RunContext& ctx = f.ctx;
  for (auto _ : state) {
    SEN_UEV_PERTURBATION(ctx, f.sensitivity, IOUT,
                         {"SENSITIVITY", runs_in_table(ctx, f.runs, kObservations), f.base},
                         f.problem(f.isenmethod), f.matrix);
    // Indices count from 1, so this is the last element.
    benchmark::DoNotOptimize(f.matrix(kAdjustable, kObservations));
  }
}
BENCHMARK(BM_Quotients)->Unit(benchmark::kMillisecond);

void BM_SensitivityTable(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Replaced in each iteration, so the file does not grow. The close is timed too, and with it
    // any output still buffered.
    f.ctx.units.open(IOUT, "KALVORIN.out", FileStatus::kReplace, FileAction::kWrite);
    SEN_UEV_WRITESENTABLE(f.ctx, IOUT, kUnscaledSensitivitiesTitle,
                          kSensitivityTableColumns, f.problem(f.isenmethod), f.matrix);
    f.ctx.units.close(IOUT);
  }
}
BENCHMARK(BM_SensitivityTable)->Unit(benchmark::kMillisecond);

void BM_SuFile(benchmark::State& state) {
  Fixture& f = fixture();
  DxRegistry dx;
  const std::vector<int> plotsymbols(kObservations, -1);  // observations of no group
  for (auto _ : state) {
    SEN_UEV_DX_SU_FILE(f.ctx, dx, "bench", IOUT, f.problem(f.isenmethod), f.matrix, plotsymbols);
  }
}
BENCHMARK(BM_SuFile)->Unit(benchmark::kMillisecond);

// The model's derivatives file of the same size, one record per dependent.
void BM_ReadDerivativesFile(benchmark::State& state) {
  Fixture& f = fixture();
  std::ofstream di("di.txt");
  di << "derivs.txt\n0\n"
     << kObservations << " " << kAdjustable << "\nROW/DEP\n(FREE)\nPARAMETERS\n";
  for (const std::string& p : f.parameters) di << p << "\n";
  di << "DEPENDENTS\n";
  for (const std::string& o : f.observations) di << o << "\n";
  // Closed so that the buffered text is on file before SEN_INI is given the name.
  di.close();
  std::ofstream derivs("derivs.txt");
  // A cell such as " 1.060000000000000E+00" takes 22 characters and a terminating null.
  char cell[32];
  // runs is stored by parameter but the file by observation, so the inner loop strides 20,000
  // elements. Each record holds 200 cells of 22 characters, about 88 MB in all.
  for (int j = 0; j < kObservations; ++j) {
    for (int k = 0; k < kAdjustable; ++k) {
      std::snprintf(cell, sizeof cell, " %.15E",
                    f.runs[static_cast<std::size_t>(k) * kObservations + j]);
      derivs << cell;
    }
    derivs << "\n";
  }
  derivs.close();
  std::vector<int> model(kAdjustable, 0);
  RunContext& ctx = f.ctx;
  // Sets the shared state up again, untimed, with method 0 for every parameter. BM_Quotients
  // relies on the constructor's set-up and so has to run before this.
  SEN_INI(ctx, f.sensitivity, "di.txt", IOUT, f.problem(model));
  for (auto _ : state) SEN_UEV_MODELSENS(ctx, f.sensitivity, IOUT, f.problem(model), f.matrix);
}
BENCHMARK(BM_ReadDerivativesFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
