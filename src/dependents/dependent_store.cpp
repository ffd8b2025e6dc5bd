// Storage of the used observations and the weight matrices.
#include "dependents/dependent_store.h"

#include "dependents/covariance.h"
#include "dependents/dependent_input.h"
#include "dependents/dependent_tables.h"
#include "dependents/weights.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "input/text_util.h"
#include "matrix/inverse.h"
#include "platform/output.h"

namespace kalvorin {

void DEP_INI_STORE(int idtype, int iout, int ncovmat, int ndep,
                   const std::vector<CDMATRIX>& covmats, int ieqnoffset,
                   std::vector<std::string>& names, double& logdet, CDMATRIX& vc, CDMATRIX& ws) {
  if (idtype != 1) UTL_PROGRAMMER_ERROR("DEP_INI_STORE");
  DependentState& state = dependent_state();
  DEP_INI_FILTERLIST(kDefaultObservationGroup, iout, ndep, ieqnoffset, names);
  UTL_COVMAT(iout, ncovmat, ndep, state.groups, covmats, state.table, vc);

  UTL_CONSTRUCTCDMATRIX(1, ndep, ndep, ws);
  logdet = 0.0;
  if (ndep > 0) {
    bool correlated = false;
    for (const DependentRow& row : state.table) correlated = correlated || row.correlated;
    int ifail = 0;
    if (correlated) {
      UTL_SVD(ifail, vc, ws, logdet);
    } else {
      UTL_INVERT_DIAG_CDM(ifail, vc, ws, logdet);
    }
    if (ifail > 0) {
      set_error_text(
          "ERROR: Failed in calculation of log determinant of variance-covariance matrix for "
          "dependents; matrix may not be invertible (it is singular or not positive definite)");
      UTL_PRINT_ERROR_TEXT(iout);
      UTL_STOP();
    }
  }

  if (VERBOSE >= 3) {
    write_line(iout, "");
    write_line(iout, "");
    write_line(iout, " OBSERVATION INFORMATION:");
    DEP_INI_WRITEDEPS(iout, idtype, ndep, names, vc);
  }
  UTL_CHECK_NAMES(legacy_context(), iout, ndep, names);
  if (VERBOSE >= 3) {
    write_line(iout, "");
    write_line(iout, "");
    write_line(iout, " OBSERVATION-GROUP INFORMATION:");
    write_group_table(iout);
  }
  state.entry_used.clear();
  state.entry_used.shrink_to_fit();
  state.entry_derived.clear();
  state.entry_derived.shrink_to_fit();
}

void DEP_INI_WRITEDEPS(int iout, int /*idtype*/, int ndep, const std::vector<std::string>& names,
                       const CDMATRIX& vc) {
  const std::vector<DependentRow>& table = dependent_table();
  write_line(iout, "");
  write_line(iout, " OBSERVATION NAME" + std::string(9, ' ') + "GROUP" + std::string(7, ' ') +
                       "OBS. VALUE" + std::string(6, ' ') + "WEIGHT");
  const std::string dashes(12, '-');
  write_line(iout, " " + std::string(20, '-') + "  " + dashes + "  " + dashes + "  " + dashes);
  for (int i = 0; i < ndep; ++i) {
    const DependentRow& row = table[i];
    std::string line = " " + fit(names[i], kDependentNameLength) + "  " + fit(row.group, 12) +
                       "  " + edit_G(row.observed, 12, 5) + "  ";
    line += row.correlated ? std::string("     matrix")
                           : edit_G(UTL_GETVAL_CDM(vc, i + 1, i + 1), 12, 5);
    write_line(iout, line);
  }
}

}  // namespace kalvorin
