// Scaled sensitivities and the singular value decomposition of the weighted
// scaled Jacobian. The decomposition is taken from the eigen-decomposition
// of the normal matrix (NADJ x NADJ, small), which costs one pass over the
// observations instead of a factorisation of the tall Jacobian.
#include "report/sensitivity_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "base/stop.h"
#include "base/thread_pool.h"
#include "matrix/symmetric_eigen.h"
#include "matrix/symmetric_eigen_team.h"

namespace kalvorin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// True when INPUT meets the requirements of the analysis.
bool shapes_fit(const SensitivityReportInput& input) {
  const int nadj = static_cast<int>(input.parameters.size());
  const int ndep = static_cast<int>(input.observations.size());
  const auto cells = static_cast<std::size_t>(nadj) * static_cast<std::size_t>(ndep);
  bool ok = nadj >= 1 && ndep >= 1 && input.sensitivities.size() == cells &&
            input.sqrt_weights != nullptr && input.sqrt_weights->NR == ndep &&
            input.sqrt_weights->NC == ndep;
  for (const ReportParameter& p : input.parameters) {
    if (p.forward_quotients.size() != p.backward_quotients.size()) ok = false;
    if (!p.forward_quotients.empty() &&
        p.forward_quotients.size() != static_cast<std::size_t>(ndep)) {
      ok = false;
    }
  }
  return ok;
}

// |value|, replaced by BSCAL for a parameter that is not log-transformed
// when BSCAL is larger (the rule of the BSCAL note).
void set_scale(const ReportParameter& p, ParameterQuality& q) {
  q.scale = std::fabs(p.value);
  if (p.ln < 1 && p.bscal > q.scale) {
    q.scale = p.bscal;
    q.scale_is_bscal = true;
  }
}

void set_raw_measures(const ReportParameter& p, std::span<const double> x, ParameterQuality& q) {
  double largest = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0) ++q.zero_sensitivities;
    const double one_percent = x[i] * q.scale / 100.0;
    if (std::fabs(one_percent) > largest) {
      largest = std::fabs(one_percent);
      q.one_percent = one_percent;
      q.one_percent_observation = static_cast<int>(i);
    }
  }
  q.disagreement = kNaN;
  if (p.isenmethod != 2 || p.forward_quotients.empty()) return;
  q.disagreement = 0.0;
  // Against the column's largest quotient: where a sensitivity is near zero
  // its two quotients may differ by their whole size and mean nothing.
  double size = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    size = std::max({size, std::fabs(p.forward_quotients[i]), std::fabs(p.backward_quotients[i])});
  }
  if (size == 0.0) return;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double f = p.forward_quotients[i];
    const double b = p.backward_quotients[i];
    const double relative = std::fabs(f - b) / size;
    if (relative > q.disagreement || std::isnan(relative)) {
      q.disagreement = relative;
      q.disagreement_observation = static_cast<int>(i);
      if (std::isnan(relative)) break;
    }
  }
}

// The 4 x 4 products of two four-column panels summed over the rows that
// `row` names for n = 0 to count - 1, added to `acc`.
template <typename Row>
void accumulate_panels(const double* const a[4], const double* const b[4], int count, Row row,
                       double acc[4][4]) {
  for (int n = 0; n < count; ++n) {
    const int i = row(n);
    const double a_row[4] = {a[0][i], a[1][i], a[2][i], a[3][i]};
    const double b_row[4] = {b[0][i], b[1][i], b[2][i], b[3][i]};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) acc[r][c] += a_row[r] * b_row[c];
    }
  }
}

// N := S^T S for the column-major m x n matrix S; N is n x n column-major.
// Rows are taken in blocks that stay in the cache while every pair of
// four-column panels is accumulated over them. Rows where a panel is all
// zero add nothing (S is finite here, and the sums start at +0), so a
// sparse panel is summed over its other rows only: sensitivity matrices are
// often mostly zeros.
std::vector<double> normal_matrix(const std::vector<double>& s, int m, int n) {
  constexpr int kPanel = 4;
  constexpr int kRowBlock = 512;
  std::vector<double> out(static_cast<std::size_t>(n) * n, 0.0);
  const std::vector<double> zeros(static_cast<std::size_t>(m), 0.0);
  auto column = [&](int j) {
    return j < n ? s.data() + static_cast<std::size_t>(j) * m : zeros.data();
  };
  // Each panel j0 on a thread of its own: it alone adds to its rows of N,
  // over the row blocks in order, so every sum is made as on one thread.
  for_each_index(static_cast<std::size_t>((n + kPanel - 1) / kPanel), [&](std::size_t panel) {
    const int j0 = static_cast<int>(panel) * kPanel;
    std::vector<int> nonzero_rows(kRowBlock);
    for (int i0 = 0; i0 < m; i0 += kRowBlock) {
      const int i1 = std::min(m, i0 + kRowBlock);
      const double* a[kPanel] = {column(j0), column(j0 + 1), column(j0 + 2), column(j0 + 3)};
      int count = 0;
      for (int i = i0; i < i1; ++i) {
        if (a[0][i] != 0.0 || a[1][i] != 0.0 || a[2][i] != 0.0 || a[3][i] != 0.0) {
          nonzero_rows[static_cast<std::size_t>(count++)] = i;
        }
      }
      if (count == 0) continue;
      const int* rows = nonzero_rows.data();
      const bool all_rows = count == i1 - i0;
      for (int k0 = j0; k0 < n; k0 += kPanel) {
        const double* b[kPanel] = {column(k0), column(k0 + 1), column(k0 + 2), column(k0 + 3)};
        double acc[kPanel][kPanel] = {};
        if (all_rows) {
          accumulate_panels(a, b, count, [i0](int step) { return i0 + step; }, acc);
        } else {
          accumulate_panels(a, b, count, [rows](int step) { return rows[step]; }, acc);
        }
        for (int r = 0; r < kPanel && j0 + r < n; ++r) {
          for (int c = 0; c < kPanel && k0 + c < n; ++c) {
            if (k0 + c < j0 + r) continue;
            out[static_cast<std::size_t>(k0 + c) * n + (j0 + r)] += acc[r][c];
          }
        }
      }
    }
  });
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < k; ++j) {
      out[static_cast<std::size_t>(j) * n + k] = out[static_cast<std::size_t>(k) * n + j];
    }
  }
  return out;
}

// Eigenvalues of the normal matrix become the squared singular values and
// its eigenvectors the right singular vectors; the correlations come from
// its inverse when every singular value is resolvable.
// False when the QL iterations did not converge; A is then half made.
bool decompose(SensitivityAnalysis& a) {
  const int n = a.nadj;
  std::vector<double> vectors = normal_matrix(a.dss, a.ndep, n);
  std::vector<double> eigenvalues(static_cast<std::size_t>(n));
  std::vector<double> offdiagonal(static_cast<std::size_t>(n));
  std::vector<double> work;
  // One team for the whole decomposition: thousands of short steps. Past
  // eight members the waits of each step cost more than the members save;
  // a small matrix is done before threads would have started.
  ThreadTeam team(n >= 128 ? std::min(hardware_threads(), 8u) : 1u);
  householder_tridiagonalize(team, vectors.data(), n, 0,
                             {eigenvalues.data(), offdiagonal.data(), work});
  ColumnRotations rotations(team, vectors.data(), n);
  if (!ql_implicit_converges(n, eigenvalues.data(), offdiagonal.data(),
                             [&](int i, double c, double s) { rotations.add(i, c, s); })) {
    return false;
  }
  rotations.finish();

  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return eigenvalues[x] > eigenvalues[y]; });
  a.singular_values.resize(static_cast<std::size_t>(n));
  a.right_vectors.resize(static_cast<std::size_t>(n) * n);
  for (int k = 0; k < n; ++k) {
    const double* v = vectors.data() + static_cast<std::size_t>(order[k]) * n;
    a.singular_values[k] = std::sqrt(std::max(eigenvalues[order[k]], 0.0));
    int largest = 0;
    for (int j = 1; j < n; ++j) {
      if (std::fabs(v[j]) > std::fabs(v[largest])) largest = j;
    }
    const double sign = v[largest] < 0.0 ? -1.0 : 1.0;
    for (int j = 0; j < n; ++j) a.right_vectors[static_cast<std::size_t>(k) * n + j] = sign * v[j];
  }

  const double largest = a.singular_values.front();
  const double smallest = a.singular_values.back();
  a.rank = 0;
  if (largest > 0.0) {
    for (double sv : a.singular_values) {
      if (sv > kResolvableRatio * largest) ++a.rank;
    }
  }
  a.condition_number = smallest > 0.0 ? largest / smallest : kInf;
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int k = 0; k < a.rank; ++k) sum += a.right_vector(j, k) * a.right_vector(j, k);
    a.parameters[j].identifiability = sum;
  }
  if (a.rank < n) return true;

  std::vector<double> inverse(static_cast<std::size_t>(n) * n);
  eigen_product(team, vectors.data(), n, eigenvalues.data(), inverse.data(), work);
  a.correlations.resize(static_cast<std::size_t>(n) * n);
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      const double c = inverse[static_cast<std::size_t>(k) * n + j];
      const double djj = inverse[static_cast<std::size_t>(j) * n + j];
      const double dkk = inverse[static_cast<std::size_t>(k) * n + k];
      a.correlations[static_cast<std::size_t>(k) * n + j] = j == k ? 1.0 : c / std::sqrt(djj * dkk);
    }
  }
  return true;
}

// The analysis of INPUT, whose shapes fit; false in CONVERGED when the
// decomposition did not converge.
SensitivityAnalysis analyse(RunContext& ctx, const SensitivityReportInput& input, bool& converged) {
  SensitivityAnalysis a;
  a.nadj = static_cast<int>(input.parameters.size());
  a.ndep = static_cast<int>(input.observations.size());
  const auto ndep = static_cast<std::size_t>(a.ndep);

  a.parameters.resize(input.parameters.size());
  a.dss.resize(ndep * input.parameters.size());
  // The columns on threads of their own: each fills only its own column and
  // its parameter's measures.
  std::vector<char> finite(input.parameters.size(), 1);
  for_each_index(input.parameters.size(), [&](std::size_t j) {
    const ReportParameter& p = input.parameters[j];
    ParameterQuality& q = a.parameters[j];
    const std::span<const double> x = input.sensitivities.subspan(j * ndep, ndep);
    set_scale(p, q);
    set_raw_measures(p, x, q);
    const std::span<double> column(a.dss.data() + j * ndep, ndep);
    UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, a.ndep, *input.sqrt_weights, x, column);
    double sum = 0.0;
    for (double& v : column) {
      v *= q.scale;
      sum += v * v;
      if (!std::isfinite(v)) finite[j] = 0;
    }
    q.css = std::sqrt(sum / a.ndep);
  });
  double largest_css = 0.0;
  for (std::size_t j = 0; j < finite.size(); ++j) {
    if (!finite[j]) a.finite = false;
    largest_css = std::max(largest_css, a.parameters[j].css);
  }
  for (ParameterQuality& q : a.parameters) q.css_ratio = q.css / largest_css;

  if (a.finite) {
    converged = decompose(a);
  } else {
    a.condition_number = kNaN;
    for (ParameterQuality& q : a.parameters) q.identifiability = kNaN;
  }
  return a;
}

}  // namespace

SensitivityAnalysis analyse_sensitivities(RunContext& ctx, const SensitivityReportInput& input) {
  if (!shapes_fit(input)) UTL_PROGRAMMER_ERROR(ctx, "analyse_sensitivities");
  bool converged = true;
  SensitivityAnalysis a = analyse(ctx, input, converged);
  if (!converged) stop_too_many_ql_iterations(ctx);
  return a;
}

std::optional<SensitivityAnalysis> analyse_sensitivities_if_converged(
    RunContext& ctx, const SensitivityReportInput& input) {
  if (!shapes_fit(input)) return std::nullopt;
  bool converged = true;
  SensitivityAnalysis a = analyse(ctx, input, converged);
  if (!converged) return std::nullopt;
  return a;
}

}  // namespace kalvorin
