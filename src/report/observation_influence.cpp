// Leverages from the decomposition of the normal matrix the analysis made:
// with G = V S^-2 V^T = (A^T A)^-1 and G = L L^T, h_ii = |L^T a_i|^2. The
// scaled Jacobian gives the same leverages as the unscaled one (a column
// scale cancels in A (A^T A)^-1 A^T), so no second weighted matrix is made
// and no n x n matrix ever exists.
#include "report/observation_influence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvorin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// (A^T A)^-1 from the right singular vectors and singular values, column-major.
std::vector<double> inverse_normal_matrix(const SensitivityAnalysis& a) {
  const int n = a.nadj;
  std::vector<double> g(static_cast<std::size_t>(n) * n, 0.0);
  for (int k = 0; k < n; ++k) {
    const double s = a.singular_values[k];
    const double w = 1.0 / (s * s);
    for (int c = 0; c < n; ++c) {
      const double vc = a.right_vector(c, k) * w;
      double* column = g.data() + static_cast<std::size_t>(c) * n;
      for (int r = 0; r < n; ++r) column[r] += a.right_vector(r, k) * vc;
    }
  }
  return g;
}

// Lower Cholesky factor of the symmetric positive definite G, column-major
// with zeros above the diagonal; empty when a pivot is not positive.
std::vector<double> cholesky(const std::vector<double>& g, int n) {
  std::vector<double> l(static_cast<std::size_t>(n) * n, 0.0);
  auto at = [n](std::vector<double>& m, int r, int c) -> double& {
    return m[static_cast<std::size_t>(c) * n + r];
  };
  for (int j = 0; j < n; ++j) {
    double d = g[static_cast<std::size_t>(j) * n + j];
    for (int m = 0; m < j; ++m) d -= at(l, j, m) * at(l, j, m);
    if (!(d > 0.0)) return {};
    const double root = std::sqrt(d);
    at(l, j, j) = root;
    for (int i = j + 1; i < n; ++i) {
      double s = g[static_cast<std::size_t>(j) * n + i];
      for (int m = 0; m < j; ++m) s -= at(l, i, m) * at(l, j, m);
      at(l, i, j) = s / root;
    }
  }
  return l;
}

// h_i = |L^T a_i|^2 for every row a_i of the column-major NDEP x NADJ matrix
// A. Rows go in blocks that stay in the cache; four components of L^T a_i
// are summed at a time, so each element of A is loaded once per four.
std::vector<double> hat_diagonal(const std::vector<double>& a, int ndep, int nadj,
                                 const std::vector<double>& l) {
  constexpr int kRows = 128;
  std::vector<double> h(static_cast<std::size_t>(ndep), 0.0);
  double u[4][kRows];
  auto factor = [&](int j, int k) {
    return k < nadj ? l[static_cast<std::size_t>(k) * nadj + j] : 0.0;
  };
  for (int i0 = 0; i0 < ndep; i0 += kRows) {
    const int rows = std::min(kRows, ndep - i0);
    for (int k0 = 0; k0 < nadj; k0 += 4) {
      for (auto& row : u) std::fill(row, row + rows, 0.0);
      for (int j = k0; j < nadj; ++j) {
        const double l0 = factor(j, k0), l1 = factor(j, k0 + 1);
        const double l2 = factor(j, k0 + 2), l3 = factor(j, k0 + 3);
        const double* column = a.data() + static_cast<std::size_t>(j) * ndep + i0;
        for (int i = 0; i < rows; ++i) {
          const double v = column[i];
          u[0][i] += l0 * v;
          u[1][i] += l1 * v;
          u[2][i] += l2 * v;
          u[3][i] += l3 * v;
        }
      }
      double* out = h.data() + i0;
      for (int i = 0; i < rows; ++i) {
        out[i] += u[0][i] * u[0][i] + u[1][i] * u[1][i] + u[2][i] * u[2][i] + u[3][i] * u[3][i];
      }
    }
  }
  return h;
}

void set_leverage(const SensitivityAnalysis& a, ObservationInfluence& f) {
  if (!a.finite) {
    f.why_no_leverage = "some scaled sensitivities are not finite";
    return;
  }
  if (a.singular()) {
    f.why_no_leverage = "the weighted sensitivity matrix is singular (" +
                        std::to_string(a.nadj - a.rank) +
                        " unresolvable combination(s) of the parameters)";
    return;
  }
  const std::vector<double> l = cholesky(inverse_normal_matrix(a), a.nadj);
  if (l.empty()) {
    f.why_no_leverage = "the normal matrix is numerically singular";
    return;
  }
  f.leverage = hat_diagonal(a.dss, a.ndep, a.nadj, l);
}

void set_cooks(const SensitivityAnalysis& a, ObservationInfluence& f) {
  f.error_variance = a.ndep > a.nadj ? f.phi / (a.ndep - a.nadj) : kNaN;
  if (f.leverage.empty()) {
    f.why_no_cooks = f.why_no_leverage;
    return;
  }
  if (a.ndep <= a.nadj) {
    f.why_no_cooks = "there are no more observations than adjustable parameters";
    return;
  }
  f.cooks.resize(f.leverage.size());
  for (std::size_t i = 0; i < f.cooks.size(); ++i) {
    const double h = f.leverage[i];
    const double r = f.weighted[i];
    const double d = r * r * h / (a.nadj * f.error_variance * (1.0 - h) * (1.0 - h));
    f.cooks[i] = std::isfinite(d) ? d : kNaN;
  }
}

}  // namespace

ObservationInfluence observation_influence(const SensitivityReportInput& input,
                                           const SensitivityAnalysis& analysis) {
  ObservationInfluence f;
  const auto ndep = static_cast<std::size_t>(analysis.ndep);
  f.residuals.resize(ndep);
  for (std::size_t i = 0; i < ndep; ++i) {
    f.residuals[i] = input.observations[i].observed - input.observations[i].simulated;
  }
  f.weighted.resize(ndep);
  UTL_MATMULVEC_SUB_CDM_ODV_D(analysis.ndep, *input.sqrt_weights, f.residuals, f.weighted);
  for (double r : f.weighted) f.phi += r * r;
  set_leverage(analysis, f);
  set_cooks(analysis, f);
  return f;
}

}  // namespace kalvorin
