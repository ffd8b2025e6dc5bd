// Storage of the used observations and their weighting: the weight matrix,
// its square root, the log determinant and the echo tables.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_

#include <string>
#include <vector>

#include "base/run_context.h"
#include "dependents/dependent_tables.h"
#include "dependents/weight_matrices.h"
#include "equations/equation_store.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Fills the table of used observations of STATE, builds their
// variance-covariance matrix from the variances and WEIGHTS' covariance
// matrices and inverts it: WEIGHTS receives the names, the weight matrix, its
// square root and the natural logarithm of the determinant of the
// variance-covariance matrix. Derived entries get equation numbers from
// IEQNOFFSET + 1 on, in EQUATIONS.
void DEP_INI_STORE(RunContext& ctx, DependentState& state, EquationStore& equations, int iout,
                   int ieqnoffset, DependentWeights& weights);

// Writes the table of observation names, groups, observed values and
// weights (the diagonal of the weight matrix VC) of the rows of TABLE.
void DEP_INI_WRITEDEPS(RunContext& ctx, int iout, const std::vector<DependentRow>& table,
                       const std::vector<std::string>& names, const CDMATRIX& vc);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_
