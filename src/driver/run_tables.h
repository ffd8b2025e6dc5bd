// The driver's own tables of the dependents: names, simulated values,
// residuals, and the weight matrices the dependents subsystem fills.
#ifndef KALVORIN_DRIVER_RUN_TABLES_H_
#define KALVORIN_DRIVER_RUN_TABLES_H_

#include <string>
#include <vector>

#include "matrix/cd_matrix.h"

namespace kalvorin {

struct DriverDependents {
  std::vector<std::string> names;  // 20 characters each
  std::vector<double> simvals;     // simulated values of the last forward run
  std::vector<double> resids;      // observed - simulated
  std::vector<double> wtdresids;   // square-root weight matrix times residuals
  CDMATRIX weight_matrix;          // the variance-covariance matrix, then its inverse
  CDMATRIX sqrt_weight_matrix;
  double log_determinant = 0.0;
  std::vector<CDMATRIX> covariance_matrices;  // as read from the matrix files
};

extern DriverDependents RUN_DEPENDENTS;

// Puts both weight matrices into their empty state.
void reset_weight_matrices();

// Sizes the dependent arrays to NDEP: blank names, zero values.
void MAIN_INI_DEPARRAYS(int ndep);

// Releases the driver's dependent tables and matrices.
void release_run_tables();

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_RUN_TABLES_H_
