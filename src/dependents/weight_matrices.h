// The weighting of the used observations as the dependents subsystem builds
// it: names, the weight matrix and its square root, and the matrices read
// from the matrix files.
#ifndef KALVORIN_DEPENDENTS_WEIGHT_MATRICES_H_
#define KALVORIN_DEPENDENTS_WEIGHT_MATRICES_H_

#include <string>
#include <vector>

#include "matrix/cd_matrix.h"

namespace kalvorin {

struct DependentWeights {
  std::vector<std::string> names;  // 20 characters each
  CDMATRIX weight_matrix;          // the variance-covariance matrix, then its inverse
  CDMATRIX sqrt_weight_matrix;
  double log_determinant = 0.0;
  std::vector<CDMATRIX> covariance_matrices;  // as read from the matrix files
};

// Sizes the names to NDEP, blank.
void MAIN_INI_DEPARRAYS(int ndep, DependentWeights& weights);

}  // namespace kalvorin

#endif  // KALVORIN_DEPENDENTS_WEIGHT_MATRICES_H_
