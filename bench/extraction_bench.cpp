// Extracting 100,000 observations from a model output file of 100,000
// lines (about 10 MB) with marker, whitespace and non-fixed items, against
// reading the same file line by line (through the unit table, and with the
// C library's getline); and 100,000 values one a line in the shortest texts
// that read back as the same double (up to 17 digits), as the whole-run
// benchmark's model writes them.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "model/extraction.h"
#include "model/instruction_set.h"
#include "model/model_interface.h"
#include "platform/env.h"
#include "platform/units.h"

namespace {

using namespace kalvorin;

constexpr int kObservations = 100000;

std::filesystem::path round_trip_directory(int observations) {
  return std::filesystem::temp_directory_path() /
         ("kalvorin_extraction_bench_round_trip_" + std::to_string(observations));
}

struct Fixture {
  SystemEnv system;
  RunContext ctx{system};
  std::vector<std::string> names;
  std::vector<double> simulated;
  ModelInterfaceTable mio;
  ModelRunSetup setup;  // NAMES, one category, values listed on the console

  explicit Fixture(bool round_trip, int observations = kObservations) {
    auto dir = round_trip_directory(observations);
    if (!round_trip) dir = std::filesystem::temp_directory_path() / "kalvorin_extraction_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream out("model.out");
    std::ofstream ins("model.ins");
    ins << "vif ~\n";
    char line[160];
    for (int i = 0; i < observations; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "h%06d", i);
      names.push_back(name);
      if (round_trip) {
        // Values of 16 and 17 significant digits.
        const double y = std::sqrt(2.0 + i) * (1 + i % 7);
        *std::to_chars(line, line + 40, y).ptr = '\0';
        out << line << '\n';
        ins << "l1 !" << name << "!\n";
        continue;
      }
      std::snprintf(line, sizeof line,
                    "  station %06d  layer %3d  time %9.3f  head = %14.7E  drawdown %10.4f  ok\n",
                    i, i % 50, i * 0.25, 100.0 + i * 1.0e-3, i * 1.0e-4);
      out << line;
      ins << "~head~ w w !" << name << "!\n";
    }
    out.close();
    ins.close();
    if (!install_model_output_files(mio, {"model.out"}, {"model.ins"}, {"0"})) std::abort();
    int ifail = 0;
    MIO_INI_INSTRUCT1(ctx, mio, ifail);
    MIO_INI_INSTRUCTALLOC(ctx, mio, observations, ifail);
    MIO_INI_INSTRUCTSTORE(ctx, mio, ifail, 1, {"OBS"});
    if (ifail != 0) std::abort();
    simulated.assign(static_cast<std::size_t>(observations), 0.0);
    setup.observation_names = names;
    setup.read_category = {true};
    setup.extraction_unit = -1;
  }

  bool extract() {
    std::string instruction;
    return MIO_EXT(ctx, mio, setup, simulated, instruction) == 0;
  }
};

Fixture& fixture() {
  static Fixture f(false);
  return f;
}

void BM_ReadLineByLine(benchmark::State& state) {
  UnitTable& units = fixture().ctx.units;
  std::string line;
  for (auto _ : state) {
    units.open(20, "model.out", FileStatus::kOld, FileAction::kRead);
    long n = 0;
    while (units.read_line(20, line, 50000) == ReadStatus::kOk) n += static_cast<long>(line.size());
    benchmark::DoNotOptimize(n);
    units.close(20);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("model.out"));
}
BENCHMARK(BM_ReadLineByLine)->Unit(benchmark::kMillisecond);

// The C library's own line reading (getline on a stdio stream), as the unit
// table read before it read files in blocks: a reference that does not move
// when the unit table gets faster.
void BM_ReadLineByLineGetline(benchmark::State& state) {
  fixture();
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen("model.out", "r");
    long n = 0;
    for (ssize_t got; (got = getline(&buffer, &capacity, in)) >= 0;) n += got;
    benchmark::DoNotOptimize(n);
    std::fclose(in);
  }
  std::free(buffer);
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("model.out"));
}
BENCHMARK(BM_ReadLineByLineGetline)->Unit(benchmark::kMillisecond);

// The first call compiles the instruction set and looks up every name.
void BM_FirstExtraction(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    // Installing the same text again drops the compiled program.
    InstructionSet& set = f.mio.instructions;
    if (!install_instructions(f.mio, set.text, set.line_start)) std::abort();
    state.ResumeTiming();
    if (!f.extract()) state.SkipWithError("extraction failed");
  }
}
BENCHMARK(BM_FirstExtraction)->Unit(benchmark::kMillisecond);

void BM_Extraction(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.extract()) state.SkipWithError("extraction failed");
  for (auto _ : state) {
    if (!f.extract()) state.SkipWithError("extraction failed");
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size("model.out"));
}
BENCHMARK(BM_Extraction)->Unit(benchmark::kMillisecond);

// The arguments: the setup's extraction_threads (0 the extraction's own
// choice, 1 this thread alone) and the number of values (20,000 those of the
// whole-run benchmark's large case).
void BM_ExtractionRoundTripTexts(benchmark::State& state) {
  const int observations = static_cast<int>(state.range(1));
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  std::unique_ptr<Fixture>& f = fixtures[observations];
  if (!f) f = std::make_unique<Fixture>(true, observations);
  std::filesystem::current_path(round_trip_directory(observations));
  f->setup.extraction_threads = static_cast<unsigned>(state.range(0));
  if (!f->extract()) state.SkipWithError("extraction failed");
  for (auto _ : state) {
    if (!f->extract()) state.SkipWithError("extraction failed");
  }
  state.SetItemsProcessed(state.iterations() * observations);
}
BENCHMARK(BM_ExtractionRoundTripTexts)
    ->Args({0, kObservations})
    ->Args({1, kObservations})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
