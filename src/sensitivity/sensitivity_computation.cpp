// Difference quotients and model-calculated derivatives.
#include "sensitivity/sensitivity_computation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/value_reader.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"
#include "sensitivity/sensitivity_state.h"

namespace kalvorin {
namespace {

std::string shown(double value) { return trim(edit_G(value, 12, 5)); }

// The two runs of a difference quotient: (SIMA - SIMB) / divisor.
struct RunPair {
  // Both are views of values owned elsewhere and must stay unchanged until a failure has been
  // reported.
  std::span<const double> sima;
  std::span<const double> simb;
};

// The stop for a quotient that is not a finite number: it would reach the
// reports as if it were a result. RUNS holds the values of the first N
// observations from FIRST, the first whose quotient failed among them.
[[noreturn]] void stop_for_quotient(RunContext& ctx, int iout, double divisor, const RunPair& runs,
                                    int first, const std::string& parameter,
                                    const std::vector<std::string>& dependent_names) {
  const std::span<const double> sima = runs.sima;
  const std::span<const double> simb = runs.simb;
  // The last value is taken without a test, because the caller has already found a failing
  // quotient among these. With three values and the first two quotients finite, j ends at 2.
  std::size_t j = 0;
  while (j + 1 < sima.size() && std::isfinite((sima[j] - simb[j]) / divisor)) ++j;
  set_error_text(ctx, "ERROR: The sensitivity of observation \"" +
                          trim_right(dependent_names[first + j]) + "\" to parameter \"" +
                          trim_right(parameter) + "\" is not a finite number: (" + shown(sima[j]) +
                          " - " + shown(simb[j]) + ") / " + shown(divisor) + " gives " +
                          shown((sima[j] - simb[j]) / divisor) +
                          ". Check the values the model writes for this observation "
                          "(SEN_UEV_DIFFQUOT)");
  write_line(ctx, iout, "");
  UTL_PRINT_ERROR_TEXT(ctx, iout);
  UTL_STOP(ctx);
}

// K counts from 1. The count and the mark change together, once the row of parameter K is filled.
void count_as_taken(SensitivityState& state, int k) {
  ++state.derivatives_taken;
  state.done[k - 1] = kObtained;
}

// SEN_UEV_DIFFQUOT with every quotient checked, where ROW may be SIMA: a
// chunk of SIMA is kept aside while its quotients replace it, so that a
// failure can still name the values it came from.
void checked_quotients(RunContext& ctx, SensitivityState& state, int iout, int k,
                       const SensitivityProblem& problem, const RunPair& runs,
                       std::span<double> row) {
  const std::span<const double> sima = runs.sima;
  const std::span<const double> simb = runs.simb;
  // The fixed chunk bounds the copy on the stack whatever NDEP is: 1200 observations go in chunks
  // of 512, 512 and 176.
  constexpr int kChunk = 512;
  const int ndep = problem.ndep();
  const double divisor = state.divisor[k - 1];
  double kept[kChunk];
  for (int first = 0; first < ndep; first += kChunk) {
    const int n = std::min(kChunk, ndep - first);
    // Must come before the quotients are written, which may overwrite these very values. SIMB is
    // not kept, so ROW must not share its storage, or the message would show quotients in place of
    // simulated values.
    std::copy_n(sima.begin() + first, n, kept);
    for (int j = first; j < first + n; ++j) row[j] = (kept[j - first] - simb[j]) / divisor;
    // A divisor of zero needs no test of its own: the division then gives an infinity or a NaN,
    // which is caught here. That covers a divisor still at the 0.0 that SEN_INI gives it.
    for (int j = first; j < first + n; ++j) {
      if (!std::isfinite(row[j])) {
        stop_for_quotient(ctx, iout, divisor,
                          {{kept, static_cast<std::size_t>(n)}, simb.subspan(first, n)}, first,
                          problem.name_of(k), problem.dependent_names);
      }
    }
  }
  // Reached only when every chunk passed, so a failed row is never marked as obtained.
  count_as_taken(state, k);
}

[[noreturn]] void stop_reading(RunContext& ctx, int iout, const std::string& file,
                               const std::string& why) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " ERROR reading file of model-calculated derivatives \"" + file +
                 "\" (SEN_UEV_POPX_METHOD0):");
  write_line(ctx, iout, " " + why);
  UTL_STOP(ctx);
}

}  // namespace

// Does not check the quotients, so a zero divisor leaves infinities or NaNs in ROW. ROW may be
// SIMA or SIMB, since each element is read before the one at the same index is written. The
// divisor of K must be set beforehand, and the three spans must hold at least NDEP values.
void SEN_UEV_DIFFQUOT(SensitivityState& state, int k, int ndep, std::span<const double> sima,
                      std::span<const double> simb, std::span<double> row) {
  const double divisor = state.divisor[k - 1];
  for (int j = 0; j < ndep; ++j) row[j] = (sima[j] - simb[j]) / divisor;
  count_as_taken(state, k);
}

// Gives for each adjustable parameter the number of its first perturbed run, 0 when it has none.
// Methods 1, 2, 0, 1 give runs 1, 2, 0, 4; with FORWARD&SENS they give 2, 3, 0, 5.
std::vector<int> SEN_PERTURBED_RUNS(std::string_view job, const SensitivityProblem& problem) {
  const int nadj = problem.nadj();
  std::vector<int> runs(static_cast<std::size_t>(std::max(nadj, 0)), 0);
  int l = to_upper(trim(job)) == "FORWARD&SENS" ? 2 : 1;  // run 1 of FORWARD&SENS is unperturbed
  for (int k = 1; k <= nadj; ++k) {
    const int method = problem.method_of(k);
    if (method != 1 && method != 2) continue;  // 0: the row holds model-calculated values
    runs[k - 1] = l;
    // The method number is also the number of runs used: one for a forward difference, two for a
    // central one.
    l += method;
  }
  return runs;
}

// Serves run L, from 1, out of one table that holds the runs one after another. With NDEP 3, run 2
// is the values at indexes 3 to 5. The returned function keeps only a view of the table and a
// reference to CTX, so both must outlive it.
RunSimulatedValues runs_in_table(RunContext& ctx, std::span<const double> runsimvals, int ndep) {
  const std::size_t rows = static_cast<std::size_t>(ndep);
  return [&ctx, runsimvals, rows](int l) {
    const std::size_t start = static_cast<std::size_t>(l - 1) * rows;
    if (start + rows > runsimvals.size()) UTL_PROGRAMMER_ERROR(ctx, "SEN_UEV_PERTURBATION");
    return runsimvals.subspan(start, rows);
  };
}

// Fills the rows of the parameters with method 1 or 2 from runs that are already finished. It
// returns true whenever it returns; a quotient that is not finite stops the run instead.
bool SEN_UEV_PERTURBATION(RunContext& ctx, SensitivityState& state, int iout,
                          const PerturbationRuns& job, const SensitivityProblem& problem,
                          SensitivityMatrix& sensitivities) {
  const int nadj = problem.nadj();
  const int ndep = problem.ndep();
  const std::size_t rows = static_cast<std::size_t>(ndep);
  const std::span<const double> simvals = job.simvals;
  if (sensitivities.nadj() < nadj || sensitivities.ndep() < ndep || simvals.size() < rows) {
    UTL_PROGRAMMER_ERROR(ctx, "SEN_UEV_PERTURBATION");
  }
  // A run may supply more than NDEP values; only the first NDEP are used, and fewer is a
  // programming error.
  auto column = [&](int l) {
    const std::span<const double> values = job.runs(l);
    if (values.size() < rows) UTL_PROGRAMMER_ERROR(ctx, "SEN_UEV_PERTURBATION");
    return values.first(rows);
  };
  const std::vector<int> perturbed = SEN_PERTURBED_RUNS(job.job, problem);
  for (int k = 1; k <= nadj; ++k) {
    const int l = perturbed[k - 1];
    // The row is left alone, as it may already hold the values read by SEN_UEV_POPX_METHOD0.
    if (l == 0) continue;
    std::span<const double> sima = column(l);
    // A forward difference subtracts the unperturbed values, a central one the run that follows
    // its first.
    std::span<const double> simb = problem.method_of(k) == 1 ? simvals.first(rows) : column(l + 1);
    checked_quotients(ctx, state, iout, k, problem, {sima, simb}, sensitivities.row(k));
  }
  return true;
}

// True only when no parameter is left for perturbation, that is, each has method 0 and its row has
// been read.
bool SEN_UEV_MODELSENS(RunContext& ctx, SensitivityState& state, int iout,
                       const SensitivityProblem& problem, SensitivityMatrix& sensitivities) {
  const int nadj = problem.nadj();
  SEN_UEV_POPX_METHOD0(ctx, state, iout, nadj, sensitivities);
  bool sensdone = true;
  for (int k = 1; k <= nadj; ++k) {
    // A parameter listed in the file but with another method has its row read too, yet still makes
    // the result false because its perturbation runs are wanted.
    if (state.done[k - 1] != kObtained || problem.method_of(k) != 0) sensdone = false;
  }
  return sensdone;
}

void SEN_UEV_POPX_METHOD0(RunContext& ctx, SensitivityState& state, int iout, int nadj,
                          SensitivityMatrix& sensitivities) {
  const DerivativesInterface& di = state.interface;
  // The maps built at start-up hold positions up to NADJ and NDEP, so these sizes keep the
  // indexing below within the tables.
  if (sensitivities.nadj() < nadj || sensitivities.ndep() < di.ndep ||
      state.done.size() < static_cast<std::size_t>(nadj)) {
    UTL_PROGRAMMER_ERROR(ctx, "SEN_UEV_POPX_METHOD0");
  }
  const std::string file = trim_right(di.derivatives_file);
  if (!ctx.env().file_exists(file)) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " ERROR: File of model-calculated derivatives \"" + file + "\"");
    write_line(ctx, iout, " does not exist (SEN_UEV_POPX_METHOD0)");
    UTL_STOP(ctx);
  }
  // A unit left open on the file is reused; the main files are never closed.
  int unit = ctx.units.holding_file(file);
  if (unit >= 0 && unit != IN && unit != IOUT) {
    // Closing and opening again puts the reading back at the first line.
    ctx.units.close(unit);
  } else {
    unit = UTL_NEXTUNIT(ctx);
  }
  if (ctx.units.open(unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " ERROR in opening file of model-calculated derivatives:");
    write_line(ctx, iout,
               " \"" + fit(di.derivatives_file, kInputLineLength) + " \" (SEN_UEV_POPX_METHOD0)");
    UTL_STOP(ctx);
  }
  std::string line;
  for (int n = 1; n <= di.nskip; ++n) {
    if (ctx.units.read_line(unit, line, kInputLineLength) != ReadStatus::kOk) {
      stop_reading(ctx, iout, file,
                   "The file has only " + std::to_string(ctx.units.line_number(unit)) +
                       " lines, fewer than the NSKIP = " + std::to_string(di.nskip) +
                       " lines to skip");
    }
  }
  std::string error;
  // Made after the skipped lines, so the first value it reads belongs to the first record.
  std::unique_ptr<ValueReader> reader =
      make_value_reader(ctx, unit, di.read_format, error);
  if (!reader) {
    stop_reading(ctx, iout, file,
                 "The read format \"" + trim(di.read_format) +
                     "\" of derivatives interface file \"" + di.file +
                     "\" does not read: " + error);
  }

  // Start-up lets only ROW/DEP and ROW/PAR through, so anything else here means ROW/PAR.
  const bool by_dependent = di.orientation == "ROW/DEP";
  const int records = by_dependent ? di.ndep : di.npar;
  // One record at a time: 3 dependents and 2 parameters are 3 records of 2 values under ROW/DEP,
  // and 2 records of 3 under ROW/PAR.
  std::vector<double> values(static_cast<std::size_t>(by_dependent ? di.npar : di.ndep));
  for (int r = 1; r <= records; ++r) {
    std::size_t count = 0;
    const ReadOutcome outcome = read_reals(*reader, values, count);
    // A record can read without error and still be short when a slash ends it, so the count is
    // tested as well.
    if (outcome != ReadOutcome::kOk || count < values.size()) {
      const std::string record = "record " + std::to_string(r) + " (" +
                                 (by_dependent ? "dependent \"" + di.dependent_names[r - 1]
                                               : "parameter \"" + di.parameter_names[r - 1]) +
                                 "\")";
      if (outcome == ReadOutcome::kError)
        stop_reading(ctx, iout, file, reader->message() + ", " + record);
      stop_reading(ctx, iout, file,
                   "Too few values: " + record + " needs " + std::to_string(values.size()) + ", " +
                       (outcome == ReadOutcome::kEnd
                            ? reader->message()
                            : "a slash ends it after " + std::to_string(count) + " on line " +
                                  std::to_string(reader->line_number())));
    }
    // The maps turn file order into table order. With parameters k2 K1 (map 2, 1) and dependents
    // o3 O1 o2 (map 3, 1, 2), the first value of the first ROW/DEP record goes to parameter 2,
    // dependent 3. If a name is listed twice, the value read later stays.
    for (std::size_t c = 1; c <= values.size(); ++c) {
      const int k = by_dependent ? di.parameter_map[c - 1] : di.parameter_map[r - 1];
      const int j = by_dependent ? di.dependent_map[r - 1] : di.dependent_map[c - 1];
      sensitivities(k, j) = values[c - 1];
    }
  }
  // Marked only after the last record, as no row is complete before then under ROW/DEP.
  for (int p = 0; p < di.npar; ++p) {
    state.done[di.parameter_map[p] - 1] = kObtained;
    ++state.derivatives_taken;
  }
  ctx.units.close(unit);
}

}  // namespace kalvorin
