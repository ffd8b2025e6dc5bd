// Cost of reading large input blocks: an observation table and a keyword
// block of one entry per observation, and the words of long model lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "input/block_reader.h"
#include "input/words.h"
#include "platform/env.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

constexpr int kInputUnit = 9;

// The process id in the path keeps two benchmark processes from writing the same file, and name
// keeps the two layouts apart. The stream prints six significant digits, so row 3 gets the value
// 4.25 and row 99999, at 100000.25, gets 100000.
std::string write_input(const std::string& name, int rows, bool table) {
  std::string path = "/tmp/kalvorin_bench_" + std::to_string(getpid()) + "_" + name;
  std::ofstream out(path);
  if (table) {
    // NROW announces the lines that the loop below writes, so both must come from rows.
    out << "BEGIN OBSERVATION_DATA TABLE\nNROW=" << rows
        << " NCOL=4 COLUMNLABELS\nOBSNAME OBSVALUE STATISTIC GROUPNAME\n";
    for (int i = 0; i < rows; ++i) out << "obs_" << i << "  " << 1.25 + i << "  0.01  heads\n";
  } else {
    out << "BEGIN OBSERVATION_DATA\n";
    // The keyword form gives no count ahead. Each line names OBSNAME, the keyitem that read_block
    // passes.
    for (int i = 0; i < rows; ++i)
      out << "  OBSNAME = obs_" << i << "  OBSVALUE=" << 1.25 + i << " STATISTIC = 0.01\n";
  }
  out << "END OBSERVATION_DATA\n";
  // Leaving the function closes the stream, so the file is complete before the caller opens it.
  return path;
}

void read_block(benchmark::State& state, bool table) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = write_input(table ? "table" : "keywords", rows, table);
  SystemEnv system;
  RunContext ctx(system);
  ctx.VERBOSE = 0;
  for (auto _ : state) {
    // Opening and closing belong to the timed work: each iteration needs the unit back at the
    // first line.
    ctx.units.open(kInputUnit, path, FileStatus::kOld, FileAction::kRead);
    const BlockEntries entries = UTL_READBLOCK(
        ctx,
        {.label = "OBSERVATION_DATA", .inunit = kInputUnit, .iout = 0, .keyitem = "OBSNAME"});
    benchmark::DoNotOptimize(entries.number);
    ctx.units.close(kInputUnit);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  std::remove(path.c_str());
}

void BM_TableBlock(benchmark::State& state) { read_block(state, true); }
void BM_KeywordsBlock(benchmark::State& state) { read_block(state, false); }
BENCHMARK(BM_TableBlock)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordsBlock)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every word of a model output line of 50000 columns.
void BM_WordsOfLongLine(benchmark::State& state) {
  // Each piece is 13 characters, so the loop stops at 3770 words and 49010 characters, below the
  // 50000 columns.
  std::string model_line;
  while (model_line.size() < 49000) model_line += " 1.234567E+02";
  SystemEnv system;
  RunContext ctx(system);
  for (auto _ : state) {
    std::string line = model_line;
    WordCursor cursor{line};
    WordValue number;
    int words = 0;
    while (true) {
      UTL_NEXTWORD(ctx, {-1, 3, false, -1, kModelLineLength}, cursor, number);
      // A start at the line length means that no word is left, so this last call is not counted.
      if (cursor.istart == kModelLineLength) break;
      ++words;
    }
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_WordsOfLongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalvorin

BENCHMARK_MAIN();
