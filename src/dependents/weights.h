// The weight of each observation from its statistic, and the conversion of
// the observation entries into the table of used observations.
#ifndef KALVORIN_DEPENDENTS_WEIGHTS_H_
#define KALVORIN_DEPENDENTS_WEIGHTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kalvorin {

// Weight and variance of observation NAME from STATISTIC of kind STATFLAG
// ("VAR", "SD", "CV", "WT", "SQRWT", any case) and the group's MULTIPLIER.
// An error is written to IUNIT and counted in NERR; WEIGHT then keeps its
// value before the multiplier.
void UTL_CALCWEIGHT(int iunit, std::string_view name, std::string_view statflag, double statistic,
                    double observed, double multiplier, int& nerr, double& weight,
                    double& variance);

// Fills the table of used observations from the entries read by
// DEP_INI_READ, checking statistics and computing the variances. NAMES
// receives the NDEP observation names. Derived entries get equation numbers
// from IEQNOFFSET + 1 on.
void DEP_INI_FILTERLIST(std::string_view defgroup, int iout, int ndep, int ieqnoffset,
                        std::vector<std::string>& names);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_WEIGHTS_H_
