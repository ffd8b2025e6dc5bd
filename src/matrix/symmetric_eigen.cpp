// Dense kernels of the symmetric eigen-decomposition on the caller's thread
// alone: the team kernels with a team of one.
#include "matrix/symmetric_eigen.h"

#include "base/stop.h"
#include "matrix/symmetric_eigen_team.h"
#include "platform/console.h"

namespace kalvorin {

void householder_tridiagonalize(double* a, int n, int rows_before, double* d, double* e,
                                std::vector<double>& work) {
  ThreadTeam caller_only(1);
  // A team of one makes each step run directly as member 0 of 1, however large the block. WORK is
  // overwritten and left with 2n values, the reflector and the product.
  householder_tridiagonalize(caller_only, a, n, rows_before, {d, e, work});
}

// Called by ql_implicit when an eigenvalue has not split off after 30 iterations.
void stop_too_many_ql_iterations(RunContext& ctx) {
  write_line(ctx, 0, "");
  write_line(ctx, 0,
             " ERROR: Too many iterations in UTL_SSVD2 when calculating eigenvalues.  Check");
  write_line(ctx, 0,
             " for parameter values outside of their physical limits.  Adjust program control");
  write_line(ctx, 0, " parameters to avoid this condition.  For example, log transform parameters");
  write_line(ctx, 0, " that cannot be negative.");
  UTL_STOP(ctx, " Error in UTL_SSVD2");
}

void eigen_product(const double* e, int n, const double* s, double* t, std::vector<double>& work) {
  ThreadTeam caller_only(1);
  // WORK is resized to whole panels of four rows: n = 10 takes 3 panels plus 1 for the caller, 4 *
  // 10 * 4 = 160 values.
  eigen_product(caller_only, e, n, s, t, work);
}

}  // namespace kalvorin
