// Throughput of the number edits and the number writer, each beside
// snprintf writing the same number of significant digits in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "input/number_format.h"
#include "input/number_writer.h"
#include "platform/env.h"

namespace {

// Values as sensitivities and residuals come: mostly of moderate size, some
// tiny or huge, half of them negative.
const std::vector<double>& sample_values() {
  // Built once, on the first call, so an edit and its snprintf baseline work through the same 4096
  // values.
  static const std::vector<double> values = [] {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> out(4096);
    // The exponent is drawn evenly between -12 and 12, which makes each power of ten as likely as
    // the next; a second draw picks the sign.
    for (double& v : out) {
      v = std::pow(10.0, exponent(random)) * (unit(random) < 0.5 ? -1.0 : 1.0);
    }
    return out;
  }();
  return values;
}

void edit_G(benchmark::State& state, int w, int d, int scale) {
  const std::vector<double>& values = sample_values();
  std::string line;
  for (auto _ : state) {
    // Clearing the string keeps its storage in practice, so after the first iteration the loop
    // times the edit and hardly any allocation.
    line.clear();
    for (double v : values) kalvorin::append_G(line, v, w, d, scale);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

// snprintf with the significant digits of the G edit: %.{d-1}E.
void snprintf_digits(benchmark::State& state, int w, int digits) {
  const std::vector<double>& values = sample_values();
  std::string line;
  // The widest call asks for 25 columns with 16 digits. Its longest text, with sign, point and a
  // two-digit exponent, has 22 characters and is padded to 25, well within the buffer.
  char buffer[64];
  for (auto _ : state) {
    line.clear();
    for (double v : values) {
      // The precision of %E counts the digits after the point, and one more stands before it,
      // hence digits - 1. Five digits give a text such as -1.2346E+03, padded on the left to the
      // width w.
      int n = std::snprintf(buffer, sizeof buffer, "%*.*E", w, digits - 1, v);
      line.append(buffer, static_cast<std::size_t>(n));
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

void BM_G12_5(benchmark::State& state) { edit_G(state, 12, 5, 0); }
void BM_G12_5_snprintf(benchmark::State& state) { snprintf_digits(state, 12, 5); }
void BM_1PG13_6(benchmark::State& state) { edit_G(state, 13, 6, 1); }
// The scale factor of 1 puts one digit before the point in the exponent form, so six decimals make
// seven significant digits. The baseline therefore asks for 7 where the edit says 6.
void BM_1PG13_6_snprintf(benchmark::State& state) { snprintf_digits(state, 13, 7); }
void BM_G25_16(benchmark::State& state) { edit_G(state, 25, 16, 0); }
void BM_G25_16_snprintf(benchmark::State& state) { snprintf_digits(state, 25, 16); }

void BM_D24_16(benchmark::State& state) {
  const std::vector<double>& values = sample_values();
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (double v : values) kalvorin::append_D(line, v, 24, 16);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
void BM_D24_16_snprintf(benchmark::State& state) { snprintf_digits(state, 24, 16); }

// The number writer in a template field; the baseline writes the same
// significant digits and reads the text back, as the writer does.
void wrtsig(benchmark::State& state, int nw, int precpr) {
  const std::vector<double>& values = sample_values();
  kalvorin::SystemEnv system;
  kalvorin::RunContext ctx(system);
  std::string word;
  double tval = 0.0;
  for (auto _ : state) {
    for (double v : values) {
      // The writer fills both word and tval. Both live outside the loop, so their set-up is not
      // timed.
      kalvorin::UTL_WRTSIG(ctx, v, {nw, precpr, 0}, word, tval);
      benchmark::DoNotOptimize(tval);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

// Significant digits of each text the writer gives.
std::vector<int> written_digits(int nw, int precpr) {
  kalvorin::SystemEnv system;
  kalvorin::RunContext ctx(system);
  std::vector<int> digits;
  for (double v : sample_values()) {
    std::string word;
    double tval = 0.0;
    kalvorin::UTL_WRTSIG(ctx, v, {nw, precpr, 0}, word, tval);
    // Digits of the exponent must not count. Without an exponent letter the search gives npos, and
    // the min in the loop below then takes the whole word.
    std::size_t end = word.find_first_of("ED");
    int count = 0;
    bool leading = true;
    for (std::size_t i = 0; i < std::min(end, word.size()); ++i) {
      if (word[i] < '0' || word[i] > '9') continue;
      // Zeros ahead of the first other digit are skipped and later ones count: 0.00120 has three
      // digits, and 1200. has four.
      if (word[i] != '0') leading = false;
      if (!leading) ++count;
    }
    // A text of zeros alone would give 0. The caller subtracts one for the precision, and snprintf
    // treats a negative precision as if none were given, which means six decimals; at least 1
    // prevents that.
    digits.push_back(std::max(count, 1));
  }
  return digits;
}

void wrtsig_snprintf(benchmark::State& state, int nw, int precpr, bool read_back) {
  const std::vector<double>& values = sample_values();
  // The digit counts come from a full pass of the writer, made before the timing starts. Each
  // value then has its own precision in the loop, as the writer's texts differ in length.
  const std::vector<int> digits = written_digits(nw, precpr);
  char buffer[64];
  for (auto _ : state) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%.*E", digits[i] - 1, values[i]);
      // With read_back the loop also pays for strtod. Without it, the first character is enough to
      // keep the compiler from dropping the snprintf call.
      if (read_back) {
        double back = std::strtod(buffer, nullptr);
        benchmark::DoNotOptimize(back);
      } else {
        benchmark::DoNotOptimize(buffer[0]);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

void BM_WRTSIG_12_double(benchmark::State& state) { wrtsig(state, 12, 1); }
void BM_WRTSIG_12_double_snprintf(benchmark::State& state) { wrtsig_snprintf(state, 12, 1, true); }
// Set beside the benchmark above, this one shows how much of the baseline goes into reading the
// text back.
void BM_WRTSIG_12_double_snprintf_only(benchmark::State& state) {
  wrtsig_snprintf(state, 12, 1, false);
}
void BM_WRTSIG_23_double(benchmark::State& state) { wrtsig(state, 23, 1); }
void BM_WRTSIG_23_double_snprintf(benchmark::State& state) { wrtsig_snprintf(state, 23, 1, true); }
void BM_WRTSIG_13_single(benchmark::State& state) { wrtsig(state, 13, 0); }
void BM_WRTSIG_13_single_snprintf(benchmark::State& state) { wrtsig_snprintf(state, 13, 0, true); }

}  // namespace

// Benchmarks run in the order of registration, so each baseline is reported right after its edit
// or writer. One iteration covers all 4096 values; the items per second give the rate for a single
// number.
BENCHMARK(BM_G12_5);
BENCHMARK(BM_G12_5_snprintf);
BENCHMARK(BM_1PG13_6);
BENCHMARK(BM_1PG13_6_snprintf);
BENCHMARK(BM_G25_16);
BENCHMARK(BM_G25_16_snprintf);
BENCHMARK(BM_D24_16);
BENCHMARK(BM_D24_16_snprintf);
BENCHMARK(BM_WRTSIG_12_double);
BENCHMARK(BM_WRTSIG_12_double_snprintf);
BENCHMARK(BM_WRTSIG_12_double_snprintf_only);
BENCHMARK(BM_WRTSIG_23_double);
BENCHMARK(BM_WRTSIG_23_double_snprintf);
BENCHMARK(BM_WRTSIG_13_single);
BENCHMARK(BM_WRTSIG_13_single_snprintf);

BENCHMARK_MAIN();
