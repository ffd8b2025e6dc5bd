// Writing a model input file of 50 MB from its template (1,000,000
// parameter spaces for 10,000 parameters) against copying the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "model/model_interface.h"
#include "model/template_writer.h"
#include "platform/env.h"
#include "platform/units.h"

namespace {

using namespace kalvorin;

constexpr int kParameters = 10000;
constexpr int kLines = 1000000;

struct Fixture {
  SystemEnv system;
  RunContext ctx{system};
  std::filesystem::path dir;
  std::vector<std::string> names;
  std::vector<int> nw;
  std::vector<double> values;
  ModelInterfaceTable mio;
  ModelRunSetup setup;  // NAMES in their widths NW

  Fixture() {
    dir = std::filesystem::temp_directory_path() / "kalvorin_template_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream tpl("big.tpl");
    tpl << "vtf #\n";
    char line[128];
    for (int i = 0; i < kLines; ++i) {
      // About 50 characters a line; parameters in a scattered order.
      int p = static_cast<int>((i * 7919L) % kParameters);
      std::snprintf(line, sizeof line, "cell %7d  value #P%05d      #  zone %4d end\n", i, p,
                    i % 1000);
      tpl << line;
    }
    tpl.close();
    for (int p = 0; p < kParameters; ++p) {
      char name[16];
      std::snprintf(name, sizeof name, "P%05d", p);
      names.push_back(name);
      values.push_back(1.0 + p * 1.0e-3);
    }
    if (!install_model_input_files(mio, {"big.in"}, {"big.tpl"})) std::abort();
    int ifail = 0;
    MIO_INI_ALLOC(ctx, mio, ifail, kParameters);
    MIO_INI_TEMPLATE(ctx, mio, ifail, kParameters, names, nw);
    if (ifail != 0) std::abort();
    setup.parameter_names = names;
    setup.widths = nw;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The same file through the unit table, line by line: what a copy costs.
void BM_CopyLineByLine(benchmark::State& state) {
  UnitTable& units = fixture().ctx.units;
  std::string line;
  for (auto _ : state) {
    units.open(20, "big.tpl", FileStatus::kOld, FileAction::kRead);
    units.open(21, "copy.txt", FileStatus::kReplace, FileAction::kWrite);
    while (units.read_line(20, line, 50000) == ReadStatus::kOk) units.write_line(21, line);
    units.close(20);
    units.close(21);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("big.tpl"));
}
BENCHMARK(BM_CopyLineByLine)->Unit(benchmark::kMillisecond);

// The operating system's own copy, for reference.
void BM_CopyFile(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    std::filesystem::copy_file("big.tpl", "copy.txt",
                               std::filesystem::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("big.tpl"));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

void BM_WriteModelInput(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::vector<double> values = f.values;
    if (MIO_ADA_WRITEMODELINPUT(f.ctx, f.mio, f.setup, values) != 0) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("big.tpl"));
}
BENCHMARK(BM_WriteModelInput)->Unit(benchmark::kMillisecond);

// The flush of the main output file (and the console) that each model run
// is preceded by: one progress line written, then flushed, as a run does at
// VERBOSE 4; with nothing written the flush makes no system call at all.
void BM_FlushMainOutput(benchmark::State& state) {
  RunContext& ctx = fixture().ctx;
  const bool write = state.range(0) != 0;
  ctx.units.open(IOUT, "main.out", FileStatus::kReplace, FileAction::kWrite);
  for (auto _ : state) {
    if (write) ctx.units.write_line(IOUT, " Running system command:  model.exe (run     1 of     9)");
    flush_main_output(ctx);
  }
  ctx.units.close(IOUT);
}
BENCHMARK(BM_FlushMainOutput)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
