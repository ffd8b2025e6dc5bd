// The eigen kernels on teams of several sizes against the one-thread
// kernels, bit for bit: the tridiagonal form, the eigenvalues and vectors
// after the QL iterations, and the eigenvector product.
#include "matrix/symmetric_eigen_team.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "matrix/symmetric_eigen.h"
#include "platform/env.h"

namespace kalvorin {
namespace {

// A symmetric n x n matrix, column-major: random entries of mixed sizes and
// signs, with an all-zero row and column when n > 3 so that one reflection
// is skipped.
std::vector<double> symmetric_matrix(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<int> power(-6, 6);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) {
      double x = std::ldexp(value(random), power(random));
      if (n > 3 && (i == n / 2 || j == n / 2)) x = 0.0;
      a[i + static_cast<std::size_t>(j) * n] = x;
      a[j + static_cast<std::size_t>(i) * n] = x;
    }
  }
  return a;
}

struct Decomposition {
  std::vector<double> tridiagonal_d, tridiagonal_e, transformation;
  std::vector<double> values, vectors, product;
};

// With TEAM null, the one-thread kernels.
Decomposition decompose(std::vector<double> a, int n, int rows_before, ThreadTeam* team) {
  SystemEnv system;
  RunContext ctx(system);
  Decomposition out;
  std::vector<double> d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n)), work;
  if (team == nullptr) {
    householder_tridiagonalize(a.data(), n, rows_before, d.data(), e.data(), work);
  } else {
    // Steps shared from a small size on, so that the small cases share too.
    householder_tridiagonalize(*team, a.data(), n, rows_before, {d.data(), e.data(), work}, 1024);
  }
  out.tridiagonal_d = d;
  out.tridiagonal_e = e;
  out.transformation = a;
  if (team == nullptr) {
    ql_implicit(ctx, n, d.data(), e.data(),
                [&](int i, double c, double s) { rotate_columns(a.data(), n, i, c, s); });
  } else {
    ColumnRotations rotations(*team, a.data(), n);
    ql_implicit(ctx, n, d.data(), e.data(),
                [&](int i, double c, double s) { rotations.add(i, c, s); });
    rotations.finish();
  }
  out.values = d;
  out.vectors = a;
  out.product.assign(a.size(), 0.0);
  for (double& value : d) value = std::fabs(value) + 1.0;  // a well-defined 1/s
  if (team == nullptr) {
    eigen_product(a.data(), n, d.data(), out.product.data(), work);
  } else {
    eigen_product(*team, a.data(), n, d.data(), out.product.data(), work);
  }
  return out;
}

bool same_bits(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

TEST(SymmetricEigenTeamTest, EveryTeamSizeGivesTheOneThreadBits) {
  // Sizes below and above the size at which steps are shared, a block that
  // follows rows of the matrix, and a matrix of zeros.
  struct Case {
    int n;
    int rows_before;
    unsigned seed;
  };
  for (const Case c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{3, 5, 3}, Case{17, 0, 4}, Case{130, 0, 5},
                       Case{257, 0, 6}, Case{260, 3, 7}, Case{411, 0, 8}}) {
    const std::vector<double> a = symmetric_matrix(c.n, c.seed);
    const Decomposition one = decompose(a, c.n, c.rows_before, nullptr);
    for (unsigned members : {1u, 2u, 3u, 7u, 16u}) {
      SCOPED_TRACE(::testing::Message() << "n " << c.n << ", " << members << " threads");
      ThreadTeam team(members);
      const Decomposition many = decompose(a, c.n, c.rows_before, &team);
      EXPECT_TRUE(same_bits(one.tridiagonal_d, many.tridiagonal_d));
      EXPECT_TRUE(same_bits(one.tridiagonal_e, many.tridiagonal_e));
      EXPECT_TRUE(same_bits(one.transformation, many.transformation));
      EXPECT_TRUE(same_bits(one.values, many.values));
      EXPECT_TRUE(same_bits(one.vectors, many.vectors));
      EXPECT_TRUE(same_bits(one.product, many.product));
    }
  }
  const std::vector<double> zeros(300 * 300, 0.0);
  ThreadTeam team(4);
  const Decomposition one = decompose(zeros, 300, 0, nullptr);
  const Decomposition many = decompose(zeros, 300, 0, &team);
  EXPECT_TRUE(same_bits(one.vectors, many.vectors));
  EXPECT_TRUE(same_bits(one.product, many.product));
}

}  // namespace
}  // namespace kalvorin
