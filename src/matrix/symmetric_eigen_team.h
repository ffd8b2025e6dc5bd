// The dense symmetric eigen-decomposition of one block on a thread team:
// the same kernels as symmetric_eigen.h, with every element computed by
// the same operations in the same order, so the results are the same bits
// whatever the team's size. Only the independent parts are shared out: the
// rows of each matrix-vector product, the columns of each update, the rows
// of the eigenvector matrix under the plane rotations, and the panels of
// the eigenvector product.
#ifndef KALVORIN_MATRIX_SYMMETRIC_EIGEN_TEAM_H_
#define KALVORIN_MATRIX_SYMMETRIC_EIGEN_TEAM_H_

#include <cstddef>
#include <vector>

#include "base/thread_team.h"

namespace kalvorin {

// Steps of the reduction with fewer multiply-adds than this run on the
// caller alone. Each step ends in a wait for every member, thousands of
// steps follow one another, and a member's rows meet columns that other
// members wrote in the step before: below about 2,000 rows a shared step
// costs more processor time than it saves in wall time.
inline constexpr std::size_t kReductionShareFrom = 2 * 1024 * 1024;

// The tridiagonal form the reduction writes: the diagonal D and the
// off-diagonal E, N values each, and the scratch it works in.
struct TridiagonalForm {
  double* d;
  double* e;
  std::vector<double>& work;
};

// As householder_tridiagonalize, on TEAM, into OUT.
void householder_tridiagonalize(ThreadTeam& team, double* a, int n, int rows_before,
                                const TridiagonalForm& out,
                                std::size_t share_from = kReductionShareFrom);

// Plane rotations of the columns of a column-major block, gathered in their
// order and applied in batches, each member of the team taking a band of
// rows through every rotation of the batch (a row's values meet only
// values of the same row). The rotations work on a copy whose columns start
// on cache lines, so that no two members write one line; finish() puts
// the result back.
class ColumnRotations {
 public:
  ColumnRotations(ThreadTeam& team, double* a, int rows);
  ~ColumnRotations() = default;
  ColumnRotations(const ColumnRotations&) = delete;
  ColumnRotations& operator=(const ColumnRotations&) = delete;

  // As rotate_columns(a, rows, i, c, s), in A once finish() has returned.
  void add(int i, double c, double s);
  void finish();

 private:
  struct Rotation {
    int i;
    double c;
    double s;
  };
  void flush();

  ThreadTeam& team_;
  double* a_;
  int rows_;
  std::size_t stride_;  // rows_ rounded up to a whole number of cache lines
  std::vector<double> storage_;
  double* copy_;  // the first cache line boundary in storage_
  std::vector<Rotation> pending_;
};

// As eigen_product.
void eigen_product(ThreadTeam& team, const double* e, int n, const double* s, double* t,
                   std::vector<double>& work);

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_SYMMETRIC_EIGEN_TEAM_H_
