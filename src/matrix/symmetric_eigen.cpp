// Dense kernels of the symmetric eigen-decomposition.
//
// The Householder loops touch rows of the working matrix in the textbook
// form; here each row is copied once into a contiguous vector and every
// other access runs down a column, with each sum still accumulated in the
// textbook order.
#include "matrix/symmetric_eigen.h"

#include <algorithm>
#include <cstddef>

#include "base/stop.h"
#include "platform/console.h"

namespace kalvorin {

namespace {

inline double* column(double* a, int n, int j) { return a + static_cast<std::size_t>(j) * n; }

// Step 1 of the reduction for row i (0-based) with l = i elements before the
// diagonal: the Householder reflection that annihilates row i left of the
// subdiagonal. Returns h (0 when no reflection is made).
double reflect_row(double* a, int n, int i, int rows_before, double* e, double* u, double* p) {
  const int l = i;  // number of elements left of the diagonal
  double scale = 0.0;
  for (int k = 0; k < l; ++k) scale += std::fabs(a[i + static_cast<std::size_t>(k) * n]);
  if (rows_before + l <= 1 || scale == 0.0) {
    e[i] = a[i + static_cast<std::size_t>(l - 1) * n];
    return 0.0;
  }
  double h = 0.0;
  for (int k = 0; k < l; ++k) {
    u[k] = a[i + static_cast<std::size_t>(k) * n] / scale;
    h += u[k] * u[k];
  }
  double f = u[l - 1];
  double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
  e[i] = scale * g;
  h = h - f * g;
  u[l - 1] = f - g;
  for (int k = 0; k < l; ++k) a[i + static_cast<std::size_t>(k) * n] = u[k];
  double* col_i = column(a, n, i);
  for (int j = 0; j < l; ++j) col_i[j] = u[j] / h;

  // p = (lower triangle of the leading l x l block, taken as symmetric) * u.
  // p[j] gathers row j's terms from the columns left of j, then continues
  // down column j, which is the textbook order of the sum.
  std::fill_n(p, l, 0.0);
  for (int j = 0; j < l; ++j) {
    const double* col_j = column(a, n, j);
    const double uj = u[j];
    double acc = p[j] + col_j[j] * uj;
    for (int k = j + 1; k < l; ++k) {
      acc += col_j[k] * u[k];
      p[k] += col_j[k] * uj;
    }
    p[j] = acc;
  }
  f = 0.0;
  for (int j = 0; j < l; ++j) {
    e[j] = p[j] / h;
    f += e[j] * u[j];
  }
  const double hh = f / (h + h);
  for (int j = 0; j < l; ++j) e[j] = e[j] - hh * u[j];
  // Rank-two update of the lower triangle, column by column.
  for (int k = 0; k < l; ++k) {
    double* col_k = column(a, n, k);
    const double ek = e[k];
    const double uk = u[k];
    for (int j = k; j < l; ++j) col_k[j] = (col_k[j] - u[j] * ek) - e[j] * uk;
  }
  return h;
}

// Step 3 for row i: applies the i-th reflection to the transformation
// accumulated in the leading i x i block. v holds row i.
void accumulate_row(double* a, int n, int i, double* v) {
  const int l = i;
  for (int k = 0; k < l; ++k) v[k] = a[i + static_cast<std::size_t>(k) * n];
  const double* col_i = column(a, n, i);
  int j = 0;
  // Four columns at a time: four independent sums keep the pipeline busy.
  for (; j + 4 <= l; j += 4) {
    double* c0 = column(a, n, j);
    double* c1 = c0 + n;
    double* c2 = c1 + n;
    double* c3 = c2 + n;
    double g0 = 0.0, g1 = 0.0, g2 = 0.0, g3 = 0.0;
    for (int k = 0; k < l; ++k) {
      g0 += v[k] * c0[k];
      g1 += v[k] * c1[k];
      g2 += v[k] * c2[k];
      g3 += v[k] * c3[k];
    }
    for (int k = 0; k < l; ++k) {
      c0[k] -= g0 * col_i[k];
      c1[k] -= g1 * col_i[k];
      c2[k] -= g2 * col_i[k];
      c3[k] -= g3 * col_i[k];
    }
  }
  for (; j < l; ++j) {
    double* cj = column(a, n, j);
    double g = 0.0;
    for (int k = 0; k < l; ++k) g += v[k] * cj[k];
    for (int k = 0; k < l; ++k) cj[k] -= g * col_i[k];
  }
}

constexpr int kPanel = 4;

// Rows r0 .. r0 + 3 of the column-major n x n matrix x, scaled by 1/s per
// column when s is given, interleaved as out[4 k + r]; missing rows are 0.
void pack_rows(const double* x, int n, int r0, const double* s, double* out) {
  const int rows = std::min(kPanel, n - r0);
  for (int k = 0; k < n; ++k) {
    const double* col = x + static_cast<std::size_t>(k) * n + r0;
    double* o = out + static_cast<std::size_t>(k) * kPanel;
    for (int r = 0; r < kPanel; ++r) {
      o[r] = r < rows ? (s != nullptr ? col[r] / s[k] : col[r]) : 0.0;
    }
  }
}

}  // namespace

void householder_tridiagonalize(double* a, int n, int rows_before, double* d, double* e,
                                std::vector<double>& work) {
  if (n < 1) return;
  work.assign(2 * static_cast<std::size_t>(n), 0.0);
  double* u = work.data();
  double* p = u + n;
  for (int i = n - 1; i >= 1; --i) d[i] = reflect_row(a, n, i, rows_before, e, u, p);
  d[0] = 0.0;
  e[0] = 0.0;
  for (int i = 0; i < n; ++i) {
    if (d[i] != 0.0) accumulate_row(a, n, i, u);
    double* col_i = column(a, n, i);
    d[i] = col_i[i];
    col_i[i] = 1.0;
    for (int j = 0; j < i; ++j) {
      col_i[j] = 0.0;
      a[i + static_cast<std::size_t>(j) * n] = 0.0;
    }
  }
}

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
  if (n < 1) return;
  const int panels = (n + kPanel - 1) / kPanel;
  const std::size_t panel_size = static_cast<std::size_t>(kPanel) * n;
  // W = E diag(1/s), packed by panels of rows; then one panel of E rows.
  work.resize(panel_size * (panels + 1));
  double* packed_w = work.data();
  double* packed_e = packed_w + panel_size * panels;
  for (int q = 0; q < panels; ++q) pack_rows(e, n, q * kPanel, s, packed_w + panel_size * q);

  for (int p = 0; p < panels; ++p) {
    const int i0 = p * kPanel;
    pack_rows(e, n, i0, nullptr, packed_e);
    for (int q = p; q < panels; ++q) {
      const int j0 = q * kPanel;
      const double* w = packed_w + panel_size * q;
      double acc[kPanel][kPanel] = {};
      for (int k = 0; k < n; ++k) {
        const double* x = packed_e + static_cast<std::size_t>(k) * kPanel;
        const double* y = w + static_cast<std::size_t>(k) * kPanel;
        for (int r = 0; r < kPanel; ++r) {
          for (int c = 0; c < kPanel; ++c) acc[r][c] += x[r] * y[c];
        }
      }
      for (int r = 0; r < kPanel && i0 + r < n; ++r) {
        for (int c = 0; c < kPanel && j0 + c < n; ++c) {
          const int i = i0 + r;
          const int j = j0 + c;
          if (j < i) continue;
          t[i + static_cast<std::size_t>(j) * n] = acc[r][c];
          t[j + static_cast<std::size_t>(i) * n] = acc[r][c];
        }
      }
    }
  }
}

}  // namespace kalvorin
