// The MATRIX_FILES block: the files of the variance-covariance matrices of
// correlated observation groups.
#ifndef KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_
#define KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_

#include <vector>

#include "matrix/cd_matrix.h"

namespace kalvorin {

// Reads the MATRIX_FILES block from INUNIT and NCOVMAT matrices from the
// files it names into COVMATS.
void BAS_INI_MATRIXFILES(int inunit, int iout, int ncovmat, std::vector<CDMATRIX> &covmats);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_MATRIX_FILES_INPUT_H_
