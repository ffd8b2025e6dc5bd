// The MATRIX_FILES block: the files of the variance-covariance matrices of
// correlated observation groups.
#ifndef KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_
#define KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_

#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"

namespace kalvorin {

// Reads the MATRIX_FILES block from INUNIT and returns the first NCOVMAT
// matrices of the files it names.
std::vector<CDMATRIX> BAS_INI_MATRIXFILES(RunContext& ctx, int inunit, int iout, int ncovmat);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_
