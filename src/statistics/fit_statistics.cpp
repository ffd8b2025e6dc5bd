// The fit statistics report.
#include "statistics/fit_statistics.h"

#include <cmath>

#include "base/text_util.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

// The report is built in one pass over the observations: STA_UEV_FIT writes a row for each, adds
// its weighted residual and the square to the caller's FitSums and notes the extremes, then prints
// the summary from what the pass left behind. The sums are added to, not set, so
// MAIN_RESET_FITSUMS has to come before a report that stands alone; otherwise the average divides
// an older total by the new count. The number of names sets the row count, so the other columns
// need at least as many entries.
void MAIN_RESET_FITSUMS(FitSums& sums) { sums = FitSums{}; }

void STA_UEV_FIT(RunContext& ctx, int iout, const FitObservations& observations,
                 const FitResiduals& run, FitSums& sums) {
  const int ndep = static_cast<int>(observations.names.size());
  const std::vector<std::string>& names = observations.names;
  const std::vector<double>& wtdresids = run.wtdresids;
  // Leaves before any output, so the unit and SUMS stay untouched and the average below never
  // divides by zero.
  if (ndep < 1) return;
  write_line(ctx, iout, "");
  write_line(ctx, iout, " " + std::string(67, '-'));
  write_line(ctx, iout, " FIT OF SIMULATED EQUIVALENTS TO OBSERVATIONS");
  write_line(ctx, iout, "  A * INDICATES THE OBSERVATION IS ASSOCIATED WITH A NONDETECT VALUE");
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " OBSERVATION" + std::string(12, ' ') + "MEASURED" + std::string(6, ' ') +
                 "SIMULATED" + std::string(28, ' ') + "WEIGHTED");
  write_line(ctx, iout,
             "    NAME" + std::string(17, ' ') + "VALUE" + std::string(10, ' ') + "VALUE" +
                 std::string(6, ' ') + "RESIDUAL" + std::string(3, ' ') + "WEIGHT**.5" +
                 std::string(3, ' ') + "RESIDUAL");
  write_line(ctx, iout, "");

  double largest = -1.0e30;
  double smallest = 1.0e30;
  // Observation numbers count from 1, so 0 means that no residual passed the starting bound, as
  // when all are NaN.
  int at_largest = 0;
  int at_smallest = 0;
  int first_not_finite = 0;  // observation at which the sum of squares stopped being a number
  std::string row;
  for (int i = 1; i <= ndep; ++i) {
    const double w = wtdresids[i - 1];
    row = " " + fit(names[i - 1], 20) + (observations.nondetect[i - 1] != 0.0 ? "* " : "  ");
    append_G(row, observations.observed[i - 1], 13, 6, 1);
    row += ' ';
    append_G(row, run.simvals[i - 1], 13, 6, 1);
    row += ' ';
    append_G(row, run.resids[i - 1], 11, 4, 1);
    // Both branches fill 13 columns (3 + 9 + 1 for a number), which keeps the last column aligned.
    if (observations.matrix_weighted[i - 1]) {
      row += "   matrix    ";
    } else {
      row += "   ";
      append_G(row, UTL_GETVAL_CDM(observations.ws, i, i), 9, 3, 1);
      row += ' ';
    }
    append_G(row, w, 11, 4, 1);
    write_line(ctx, iout, row);

    sums.squared_weighted_residuals += w * w;
    sums.squared_weighted_residuals_with_prior += w * w;
    // Tested after each addition, so the observation named is the first to spoil the sum:
    // residuals 1 and 1e200 give i = 2. Squares are never negative, so later terms cannot make it
    // finite again.
    if (first_not_finite == 0 && !std::isfinite(sums.squared_weighted_residuals))
      first_not_finite = i;
    // Strict comparisons keep the first of equal values; the two tests are independent because the
    // first row normally sets both extremes.
    if (w > largest) {
      largest = w;
      at_largest = i;
    }
    if (w < smallest) {
      smallest = w;
      at_smallest = i;
    }
    sums.weighted_residuals += w;
  }

  auto observation = [&](int i) { return i > 0 ? fit(names[i - 1], 20) : std::string(20, ' '); };
  write_line(ctx, iout, "");
  write_line(ctx, iout, " STATISTICS FOR THESE RESIDUALS:");
  write_line(ctx, iout,
             " MAXIMUM WEIGHTED RESIDUAL: " + edit_E(largest, 10, 3) +
                 "  Observation: " + observation(at_largest));
  write_line(ctx, iout,
             " MINIMUM WEIGHTED RESIDUAL: " + edit_E(smallest, 10, 3) +
                 "  Observation: " + observation(at_smallest));
  write_line(ctx, iout,
             " AVERAGE WEIGHTED RESIDUAL: " + edit_E(sums.weighted_residuals / ndep, 10, 3));
  write_line(ctx, iout, "");
  write_line(ctx, iout, " POSITIVE AND NEGATIVE  RESIDUALS AND THE RUNS STATISTIC ");
  write_line(ctx, iout, " ARE NOT COMPUTED DUE TO ONE OR MORE USER SELECTED OPTION");
  write_line(ctx, iout, "");
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " SUM OF SQUARED WEIGHTED RESIDUALS           :  " +
                 edit_G(sums.squared_weighted_residuals, 12, 5));
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " SUM OF SQUARED WEIGHTED RESIDUALS WITH PRIOR:  " +
                 edit_G(sums.squared_weighted_residuals_with_prior, 12, 5));
  if (first_not_finite > 0) {
    // The report is always written; a sum that overflowed must not pass
    // for a result.
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " WARNING: The sum of squared weighted residuals is not a finite number:");
    // Name and number are both trimmed of their column padding to read as running text.
    write_line(ctx, iout,
               " it overflows at observation \"" + trim_right(names[first_not_finite - 1]) +
                   "\", whose weighted residual is " +
                   trim(edit_E(wtdresids[first_not_finite - 1], 12, 5)) + " (STA_UEV_FIT)");
  }
}

}  // namespace kalvorin
