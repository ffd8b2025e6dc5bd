// The run journal in the control loop: every finished run is recorded, and
// on resuming the runs already made are answered from the record.
#include "driver/journal_runs.h"

#include <algorithm>

#include "base/run_context.h"
#include "base/run_settings.h"
#include "base/text_util.h"
#include "dx/dx_files.h"
#include "model/model_commands.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Writes LINE to the output file and the console.
void announce(RunContext& ctx, const std::string& line) {
  write_line(ctx, IOUT, "");
  write_line(ctx, IOUT, line);
  write_line(ctx, 0, "");
  write_line(ctx, 0, line);
}

// The blanks that separate words when a line is read word by word.
bool is_word_space(char c) {
  // Counting the carriage return as a blank lets lines that end in CR LF match the block words.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next word of TEXT from AT on, and AT past it; empty at the end.
std::string_view next_word(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_word_space(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !is_word_space(text[at])) ++at;
  // At the end of the text START equals AT, which gives an empty word.
  return text.substr(start, at - start);
}

// Words hold no blank, so the comparison that ignores trailing blanks
// compares them whole.
bool starts_block_line(std::string_view line, std::string_view word) {
  // AT carries the position from the first word to the second; words after the second are not
  // looked at.
  std::size_t at = 0;
  if (!same_upper(next_word(line, at), word)) return false;
  return same_upper(next_word(line, at), "OPTIONS");
}

}  // namespace

// Walks the text once with a single flag for being inside the block. Blocks do not nest: a BEGIN
// OPTIONS inside one is dropped like any other line, and the first END OPTIONS closes it. A block
// without an END drops the rest of the text.
std::string without_options_block(std::string_view text) {
  std::string kept;
  kept.reserve(text.size() + 1);
  bool inside = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; START then becomes size + 1,
    // which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!inside && starts_block_line(line, "BEGIN")) {
      inside = true;
    } else if (inside) {
      if (starts_block_line(line, "END")) inside = false;
    } else {
      kept.append(line);
      kept += '\n';
    }
  }
  return kept;
}

namespace {

// The newline after each name keeps the boundaries apart: {"ab", "c"} and {"a", "bc"} give
// different texts.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += trim_right(name) + '\n';
  return text;
}

}  // namespace

std::vector<std::string> fingerprint_parts(RunContext& ctx, const Problem& problem,
                                           const std::string& main_input) {
  std::vector<std::string> parts = {without_options_block(file_contents(ctx.env(), main_input))};
  for (const std::string& file : ctx.units.files_read()) {
    // The main input file is already in the first part without its OPTIONS block; adding it whole
    // would make a change of RESUME look like another problem.
    if (file == main_input) continue;
    parts.push_back(file);
    parts.push_back(file_contents(ctx.env(), file));
  }
  parts.push_back(joined(problem.parameters.name));
  parts.push_back(joined(problem.dependents.weights.names));
  std::vector<std::string> commands;
  for (const ModelCommand& c : problem.commands.lines) {
    commands.push_back(c.command);
    // Case and trailing blanks of the purpose make no difference, while the command itself is
    // taken exactly as written.
    commands.push_back(to_upper(trim_right(c.purpose)));
  }
  parts.push_back(joined(commands));
  return parts;
}

// The old journal is loaded before the new one is started under the same path, and both steps use
// one fingerprint. A journal that cannot be used does not stop the run.
RunJournalKeeper::RunJournalKeeper(RunContext& ctx, const Problem& problem,
                                   const std::string& main_input)
    : ctx_(ctx), journal_(ctx.env()), path_(dx_file_name(problem.options.outname, "journal")) {
  const JournalFingerprint fingerprint = problem_fingerprint(
      fingerprint_parts(ctx, problem, main_input), problem.npar(), problem.ndep());
  if (problem.options.resume) {
    const JournalLoad load = journal_.load(path_, fingerprint);
    switch (load.outcome) {
      case JournalLoad::Outcome::kNone:
        announce(ctx_,
                 " No run journal \"" + path_ + "\" was found: every model run will be made.");
        break;
      case JournalLoad::Outcome::kUsed:
        // Set for this outcome alone; after the others find() answers null and every run is made.
        resuming_ = true;
        announce(ctx_, " Resuming from the run journal \"" + path_ +
                           "\": " + std::to_string(load.runs) + " finished model run(s) found" +
                           (load.torn_tail ? "; its incomplete last record is dropped." : "."));
        break;
      case JournalLoad::Outcome::kOtherProblem:
        announce(ctx_,
                 " WARNING: The run journal \"" + path_ +
                     "\" belongs to another problem (its input files differ). It is not used and is"
                     " kept as \"" +
                     path_ + ".unused\"; every model run will be made.");
        break;
      case JournalLoad::Outcome::kDamaged:
        announce(ctx_, " WARNING: The run journal \"" + path_ +
                           "\" is damaged. It is not used and is"
                           " kept as \"" +
                           path_ + ".unused\"; every model run will be made.");
        break;
      case JournalLoad::Outcome::kNotAJournal:
        announce(ctx_, " WARNING: \"" + path_ +
                           "\" is not a run journal. It is not used and is kept"
                           " as \"" +
                           path_ + ".unused\"; every model run will be made.");
        break;
    }
  }
  if (!journal_.start(path_, fingerprint)) give_up();
}

void RunJournalKeeper::give_up() {
  // Reached from the constructor and from record(), so the flag keeps the warning to one per run.
  if (warned_) return;
  warned_ = true;
  announce(ctx_, " WARNING: The run journal \"" + path_ +
                     "\" cannot be written; the run goes on without it.");
}

// KEY_ is a member so that its storage is reused from one lookup to the next.
const std::vector<double>* RunJournalKeeper::find(std::span<const double> values) {
  if (!resuming_) return nullptr;
  key_.assign(values.begin(), values.end());
  return journal_.find(key_);
}

void RunJournalKeeper::record(const RunBatch& batch, int run, std::span<const double> values,
                              std::span<const double> simulated) {
  if (!journal_.writing()) return;
  if (!journal_.append({batch.job, static_cast<std::uint32_t>(run), values, simulated})) give_up();
}

// Splits the batch in two: runs found in the journal are copied into their columns of SIMVALS, and
// the others go to the inner maker and are then recorded. The caller gets the same columns filled
// either way.
void JournalRuns::make_runs(const RunBatch& batch, const RunColumns& parvals,
                            RunColumns& simvals) {
  // front() and back() below need at least one run.
  if (batch.runs.empty()) return;
  // A job may come in several batches, so the count restarts only with the batch that begins at
  // run 1.
  if (batch.runs.front() == 1) taken_ = 0;
  RunBatch remaining = batch;
  remaining.runs.clear();
  for (int n : batch.runs) {
    // A batch with model-calculated derivatives is not looked up, as the journal holds only
    // simulated values; its runs are made again.
    const std::vector<double>* found =
        batch.model_derivatives ? nullptr : keeper_.find(parvals.column(n));
    // The length must equal the rows of SIMVALS for the copy to fit its column; a record of
    // another length counts as not found.
    if (found != nullptr && static_cast<int>(found->size()) == simvals.rows()) {
      std::copy(found->begin(), found->end(), simvals.column(n).begin());
      ++taken_;
    } else {
      remaining.runs.push_back(n);
    }
  }
  if (!remaining.runs.empty()) {
    // Each run is recorded as soon as it is done, so that a job killed in
    // the middle of a batch keeps the runs that had finished.
    const int last = *std::max_element(remaining.runs.begin(), remaining.runs.end());
    // Indexed by run number, which starts at 1: runs 2 and 5 need six flags, with entry 0 unused.
    std::vector<bool> recorded(static_cast<std::size_t>(last) + 1, false);
    auto record = [&](int n) {
      if (recorded[n]) return;
      recorded[n] = true;
      keeper_.record(batch, n, parvals.column(n), simvals.column(n));
    };
    remaining.on_run_done = record;
    inner_.make_runs(remaining, parvals, simvals);
    // Catches the runs for which the inner maker did not call ON_RUN_DONE; the flags keep the
    // others from being recorded twice.
    for (int n : remaining.runs) record(n);
  }
  // The summary waits for the batch that ends with the job's last run, when TAKEN_ covers all its
  // batches.
  if (keeper_.resuming() && batch.runs.back() == batch.nruns) {
    write_line(ctx_, IOUT, "");
    write_line(ctx_, IOUT,
               " " + std::to_string(taken_) + " of the " + std::to_string(batch.nruns) +
                   " model run(s) of this job were taken from the run journal \"" + keeper_.path() +
                   "\"");
  }
}

}  // namespace kalvorin
