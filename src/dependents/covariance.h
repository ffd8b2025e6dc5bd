// The assembly of the block-diagonal variance-covariance matrix of all
// used observations.
#ifndef KALVORIN_DEPENDENTS_COVARIANCE_H_
#define KALVORIN_DEPENDENTS_COVARIANCE_H_

#include <vector>

#include "base/run_context.h"
#include "dependents/dependent_tables.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// The variance-covariance matrix of DEPS, block by block: the variances of
// each run of uncorrelated observations on the diagonal, and the group's
// matrix (among COVMATS) for each run of consecutive observations of one
// correlated group.
CDMATRIX UTL_COVMAT(RunContext& ctx, int iout, const std::vector<DependentGroup>& groups,
                    const std::vector<CDMATRIX>& covmats, const std::vector<DependentRow>& deps);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_COVARIANCE_H_
