// The run journal's cost per model run on the large whole-job case: one
// record of 200 parameter values and 20,000 simulated values appended, and
// the look-up that a resumed run makes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "journal/run_journal.h"
#include "platform/env.h"

namespace kalvorin {
namespace {

constexpr int kParameters = 200;
constexpr int kObservations = 20000;

// The run number n shifts every value, so no two runs share a parameter set: the first parameter
// is 1.001 in run 1 and 1.201 in run 201. The same n gives exactly the same doubles again.
JournalRun large_run(int n) {
  JournalRun run{"SENSITIVITY", static_cast<std::uint32_t>(n), {}, {}};
  for (int i = 0; i < kParameters; ++i) run.values.push_back(1.0 + i + n * 1e-3);
  for (int j = 0; j < kObservations; ++j) run.simulated.push_back(0.5 * j + n);
  return run;
}

void BM_AppendRecord(benchmark::State& state) {
  const std::string path = "journal_bench.journal";
  SystemEnv system;
  RunJournal journal(system);
  journal.start(path, {1, kParameters, kObservations});
  const JournalRun run = large_run(1);
  // The view is built from run, which stays alive and unchanged through the whole loop, so no
  // record is prepared inside the timing.
  const JournalRunView view{run.job, run.run, run.values, run.simulated};
  for (auto _ : state) benchmark::DoNotOptimize(journal.append(view));
  journal.remove();
  // Only the values count, at 8 bytes each: 20,200 of them make 161,600 bytes per record.
  state.SetBytesProcessed(state.iterations() * 8 * (kParameters + kObservations));
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadAndFind201Runs(benchmark::State& state) {
  const std::string path = "journal_bench.journal";
  SystemEnv system;
  {
    // The inner scope ends this journal before the timed loop loads the same path.
    RunJournal journal(system);
    journal.start(path, {1, kParameters, kObservations});
    for (int n = 1; n <= 201; ++n) {
      const JournalRun run = large_run(n);
      journal.append({run.job, run.run, run.values, run.simulated});
    }
  }
  // The values of the last run written are built anew, to be looked up among all 201.
  const std::vector<double> last = large_run(201).values;
  for (auto _ : state) {
    // A new journal for each iteration makes every load start from an empty object.
    RunJournal journal(system);
    journal.load(path, {1, kParameters, kObservations});
    benchmark::DoNotOptimize(journal.find(last));
  }
  ::unlink(path.c_str());
}
BENCHMARK(BM_LoadAndFind201Runs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalvorin

BENCHMARK_MAIN();
