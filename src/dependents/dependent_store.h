// Storage of the used observations and their weighting: the weight matrix,
// its square root, the log determinant and the echo tables.
#ifndef KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_
#define KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_

#include <string>
#include <vector>

#include "matrix/cd_matrix.h"

namespace kalvorin {

// Fills the table of used observations (IDTYPE 1), builds their
// variance-covariance matrix from the variances and COVMATS and inverts it:
// VC returns as the weight matrix, WS as its square root, LOGDET as the
// natural logarithm of the determinant of the variance-covariance matrix.
void DEP_INI_STORE(int idtype, int iout, int ncovmat, int ndep,
                   const std::vector<CDMATRIX>& covmats, int ieqnoffset,
                   std::vector<std::string>& names, double& logdet, CDMATRIX& vc, CDMATRIX& ws);

// Writes the table of observation names, groups, observed values and
// weights (the diagonal of the weight matrix VC).
void DEP_INI_WRITEDEPS(int iout, int idtype, int ndep, const std::vector<std::string>& names,
                       const CDMATRIX& vc);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_DEPENDENT_STORE_H_
