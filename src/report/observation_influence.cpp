// Leverages from the decomposition of the normal matrix the analysis made:
// with G = V S^-2 V^T = (A^T A)^-1 and G = L L^T, h_ii = |L^T a_i|^2. The
// scaled Jacobian gives the same leverages as the unscaled one (a column
// scale cancels in A (A^T A)^-1 A^T), so no second weighted matrix is made
// and no n x n matrix ever exists.
#include "report/observation_influence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/run_context.h"
#include "report/parallel_rows.h"

namespace kalvorin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Rows of a block and components of L^T a_i summed at a time.
constexpr int kRows = 4;
constexpr int kComponents = 4;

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

// L row by row, each row zero beyond the diagonal and padded to PADDED
// columns, a whole number of components.
struct PaddedRows {
  std::vector<double> values;
  int padded = 0;
};

// h_i = |L^T a_i|^2 for the rows FIRST to END - 1 of the column-major
// NDEP x NADJ matrix A, with L as padded rows. Four rows at a time are
// copied side by side, so that a row block stays in the cache, and four
// components of L^T a_i are summed over them in sixteen accumulators that
// stay in registers.
void leverage_rows(const std::vector<double>& a, int ndep, int nadj, const PaddedRows& l, int first,
                   int end, std::vector<double>& h) {
  const std::vector<double>& rows_of_l = l.values;
  const int padded = l.padded;
  std::vector<double> block(static_cast<std::size_t>(nadj) * kRows);
  for (int i0 = first; i0 < end; i0 += kRows) {
    const int rows = std::min(kRows, end - i0);
    for (int j = 0; j < nadj; ++j) {
      const double* column = a.data() + static_cast<std::size_t>(j) * ndep + i0;
      double* to = block.data() + static_cast<std::size_t>(j) * kRows;
      for (int r = 0; r < kRows; ++r) to[r] = r < rows ? column[r] : 0.0;
    }
    double sum[kRows] = {};
    for (int k0 = 0; k0 < nadj; k0 += kComponents) {
      double acc[kComponents][kRows] = {};
      for (int j = k0; j < nadj; ++j) {
        const double* lj = rows_of_l.data() + static_cast<std::size_t>(j) * padded + k0;
        const double* aj = block.data() + static_cast<std::size_t>(j) * kRows;
        for (int c = 0; c < kComponents; ++c) {
          for (int r = 0; r < kRows; ++r) acc[c][r] += lj[c] * aj[r];
        }
      }
      for (int c = 0; c < kComponents; ++c) {
        for (int r = 0; r < kRows; ++r) sum[r] += acc[c][r] * acc[c][r];
      }
    }
    for (int r = 0; r < rows; ++r) h[static_cast<std::size_t>(i0 + r)] = sum[r];
  }
}

// The leverage of every row of A, for the lower factor L (column-major).
std::vector<double> hat_diagonal(const std::vector<double>& a, int ndep, int nadj,
                                 const std::vector<double>& l) {
  PaddedRows rows;
  rows.padded = (nadj + kComponents - 1) / kComponents * kComponents;
  rows.values.assign(static_cast<std::size_t>(nadj) * rows.padded, 0.0);
  for (int j = 0; j < nadj; ++j) {
    for (int k = 0; k <= j; ++k)
      rows.values[static_cast<std::size_t>(j) * rows.padded + k] =
          l[static_cast<std::size_t>(k) * nadj + j];
  }
  std::vector<double> h(static_cast<std::size_t>(ndep), 0.0);
  // The rows are split among the threads in whole blocks.
  const unsigned threads = report_threads(static_cast<std::size_t>(ndep));
  const int blocks = (ndep + kRows - 1) / kRows;
  const int blocks_per_thread = (blocks + static_cast<int>(threads) - 1) / static_cast<int>(threads);
  run_on_threads(threads, [&](unsigned t) {
    const int first = std::min(ndep, static_cast<int>(t) * blocks_per_thread * kRows);
    const int end = std::min(ndep, first + blocks_per_thread * kRows);
    leverage_rows(a, ndep, nadj, rows, first, end, h);
  });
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

ObservationInfluence observation_influence(RunContext& ctx, const SensitivityReportInput& input,
                                           const SensitivityAnalysis& analysis) {
  ObservationInfluence f;
  const auto ndep = static_cast<std::size_t>(analysis.ndep);
  f.residuals.resize(ndep);
  for (std::size_t i = 0; i < ndep; ++i) {
    f.residuals[i] = input.observations[i].observed - input.observations[i].simulated;
  }
  f.weighted.resize(ndep);
  UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, analysis.ndep, *input.sqrt_weights, f.residuals,
                              f.weighted);
  for (double r : f.weighted) f.phi += r * r;
  set_leverage(analysis, f);
  set_cooks(analysis, f);
  return f;
}

}  // namespace kalvorin
