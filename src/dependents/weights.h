// The weight of each observation from its statistic, and the conversion of
// the observation entries into the table of used observations.
#ifndef KALVORIN_DEPENDENTS_WEIGHTS_H_
#define KALVORIN_DEPENDENTS_WEIGHTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/run_context.h"
#include "dependents/dependent_tables.h"
#include "equations/equation_store.h"

namespace kalvorin {

// What an observation's weight is computed from.
struct WeightStatistic {
  std::string_view name;
  std::string_view statflag;  // "VAR", "SD", "CV", "WT", "SQRWT", any case
  double statistic = kNotGiven;
  double observed = 0.0;
  double multiplier = 1.0;  // the group's
};

// Weight and variance of an observation from its statistic. An error is
// written to IUNIT and the result is false; WEIGHT then keeps its value
// before the multiplier.
bool UTL_CALCWEIGHT(RunContext& ctx, int iunit, const WeightStatistic& statistic, double& weight,
                    double& variance);

// Fills the table of used observations of STATE from the entries read by
// DEP_INI_READ, checking statistics and computing the variances, and returns
// the names of the used observations. Derived entries get equation numbers
// from IEQNOFFSET + 1 on, in EQUATIONS.
std::vector<std::string> DEP_INI_FILTERLIST(RunContext& ctx, DependentState& state,
                                            EquationStore& equations, std::string_view defgroup,
                                            int iout, int ieqnoffset);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_WEIGHTS_H_
