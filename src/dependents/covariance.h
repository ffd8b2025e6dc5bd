// The assembly of the block-diagonal variance-covariance matrix of all
// used observations.
#ifndef KALVORIN_DEPENDENTS_COVARIANCE_H_
#define KALVORIN_DEPENDENTS_COVARIANCE_H_

#include <vector>

#include "dependents/dependent_tables.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Builds VC, block by block along DEPS: the variances of each run of
// uncorrelated observations on the diagonal, and the group's matrix for each
// run of consecutive observations of one correlated group.
void UTL_COVMAT(int iout, int ncovmat, int ndep, const std::vector<DependentGroup>& groups,
                const std::vector<CDMATRIX>& covmats, const std::vector<DependentRow>& deps,
                CDMATRIX& vc);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_COVARIANCE_H_
