// Storage of the used observations and the weight matrices.
#include "dependents/dependent_store.h"

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "dependents/covariance.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_tables.h"
#include "dependents/weights.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "matrix/inverse.h"
#include "platform/output.h"

namespace kalvorin {

// Turns the counted entries into the table of used observations and its weights.
// DEP_INI_FILTERLIST has to come first, because UTL_COVMAT builds its blocks from the rows it
// stores in state.table. The covariance matrix is then inverted in place, so the same object holds
// variances before the inversion and weights after it. The tables are printed from these results,
// and the per-entry flags are released at the end.
void DEP_INI_STORE(RunContext& ctx, DependentState& state, EquationStore& equations, int iout,
                   int ieqnoffset, DependentWeights& weights) {
  const int ndep = state.ndep;
  weights.names =
      DEP_INI_FILTERLIST(ctx, state, equations, kDefaultObservationGroup, iout, ieqnoffset);
  CDMATRIX& vc = weights.weight_matrix;
  CDMATRIX& ws = weights.sqrt_weight_matrix;
  vc = UTL_COVMAT(ctx, iout, state.groups, weights.covariance_matrices, state.table);

  // This is done for zero observations too, which leaves a 0 by 0 square root and a log
  // determinant of 0.
  UTL_CONSTRUCTCDMATRIX(ctx, 1, ndep, ndep, ws);
  weights.log_determinant = 0.0;
  if (ndep > 0) {
    bool correlated = false;
    // One correlated row is enough to send the whole matrix through UTL_SVD. The diagonal
    // inversion is chosen only when every row is uncorrelated.
    for (const DependentRow& row : state.table) correlated = correlated || row.correlated;
    const MatrixInversion inversion =
        correlated ? UTL_SVD(ctx, vc, ws) : UTL_INVERT_DIAG_CDM(ctx, vc, ws);
    weights.log_determinant = inversion.logdet;
    if (inversion.ifail > 0) {
      set_error_text(
          ctx,
          "ERROR: Failed in calculation of log determinant of variance-covariance matrix for "
          "dependents; matrix may not be invertible (it is singular or not positive definite)");
      UTL_PRINT_ERROR_TEXT(ctx, iout);
      UTL_STOP(ctx);
    }
  }

  if (ctx.VERBOSE >= 3) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, "");
    write_line(ctx, iout, " OBSERVATION INFORMATION:");
    DEP_INI_WRITEDEPS(ctx, iout, state.table, weights.names, vc);
  }
  UTL_CHECK_NAMES(ctx, iout, ndep, weights.names);
  if (ctx.VERBOSE >= 3) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, "");
    write_line(ctx, iout, " OBSERVATION-GROUP INFORMATION:");
    write_group_table(ctx, iout, state.groups);
  }
  // Clearing a vector keeps its capacity, so shrink_to_fit follows to ask for the memory back.
  // Code that needs these flags later has to run DEP_INI_COUNT again.
  state.entry_used.clear();
  state.entry_used.shrink_to_fit();
  state.entry_derived.clear();
  state.entry_derived.shrink_to_fit();
}

// The number of names sets the number of lines, so TABLE needs at least as many rows, in the same
// order.
void DEP_INI_WRITEDEPS(RunContext& ctx, int iout, const std::vector<DependentRow>& table,
                       const std::vector<std::string>& names, const CDMATRIX& vc) {
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " OBSERVATION NAME" + std::string(9, ' ') + "GROUP" + std::string(7, ' ') +
                 "OBS. VALUE" + std::string(6, ' ') + "WEIGHT");
  const std::string dashes(12, '-');
  write_line(ctx, iout, " " + std::string(20, '-') + "  " + dashes + "  " + dashes + "  " + dashes);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DependentRow& row = table[i];
    std::string line = " " + fit(names[i], kDependentNameLength) + "  " + fit(row.group, 12) +
                       "  " + edit_G(row.observed, 12, 5) + "  ";
    // The matrix counts from 1, the vectors from 0.
    const int n = static_cast<int>(i) + 1;
    // A correlated observation is weighted by a whole block, so a single diagonal value would
    // mislead and the word "matrix" is printed.
    line += row.correlated ? std::string("     matrix") : edit_G(UTL_GETVAL_CDM(vc, n, n), 12, 5);
    write_line(ctx, iout, line);
  }
}

}  // namespace kalvorin
