// Team forms of the dense eigen kernels. The Householder loops touch rows
// of the working matrix in the textbook form; here each row is copied once
// into a contiguous vector and every other access runs down a column, with
// each sum still accumulated in the textbook order. A member works the loops
// on its own rows or columns; no sum is split, so every value is made by the
// same operations in the same order whatever the team's size.
#include "matrix/symmetric_eigen_team.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kalvorin {
namespace {

// Below this many multiply-adds a step runs on the caller alone: waking
// the team would cost more than it saves.
constexpr std::size_t kShareFrom = 16 * 1024;

template <typename Step>
void share(ThreadTeam& team, std::size_t work, Step&& step, std::size_t from = kShareFrom) {
  if (work < from || team.size() == 1) {
    step(0u, 1u);
    return;
  }
  const unsigned size = team.size();
  team.run([&](unsigned member) { step(member, size); });
}

inline double* column(double* a, int n, int j) { return a + static_cast<std::size_t>(j) * n; }

// Columns [first, last) of a lower triangle of order l whose column k holds
// l - k elements, cut so that each member has about the same number.
IndexRange triangle_columns(int l, unsigned member, unsigned size) {
  auto cut = [&](unsigned m) {
    if (m >= size) return static_cast<std::size_t>(l);
    const double left = std::sqrt(1.0 - static_cast<double>(m) / size);
    return static_cast<std::size_t>(l - std::lround(l * left));
  };
  return {cut(member), cut(member + 1)};
}

// Columns k to k + 3 of the product p = A u, rows below r1 being another
// member's: four chains of additions side by side, where one column at a
// time waits on each addition. Each p[r] still takes its terms in column
// order, and each column's own sum starts from p[k] once the columns
// before it have added theirs.
void own_columns_of_four(const double* a, int n, int k, int l, int r1, const double* u, double* p) {
  const double* c0 = a + static_cast<std::size_t>(k) * n;
  const double* c1 = c0 + n;
  const double* c2 = c1 + n;
  const double* c3 = c2 + n;
  const double u0 = u[k];
  const double u1 = u[k + 1];
  const double u2 = u[k + 2];
  const double u3 = u[k + 3];
  double acc0 = p[k] + c0[k] * u0;
  acc0 += c0[k + 1] * u[k + 1];
  p[k + 1] += c0[k + 1] * u0;
  double acc1 = p[k + 1] + c1[k + 1] * u1;
  acc0 += c0[k + 2] * u[k + 2];
  p[k + 2] += c0[k + 2] * u0;
  acc1 += c1[k + 2] * u[k + 2];
  p[k + 2] += c1[k + 2] * u1;
  double acc2 = p[k + 2] + c2[k + 2] * u2;
  acc0 += c0[k + 3] * u[k + 3];
  p[k + 3] += c0[k + 3] * u0;
  acc1 += c1[k + 3] * u[k + 3];
  p[k + 3] += c1[k + 3] * u1;
  acc2 += c2[k + 3] * u[k + 3];
  p[k + 3] += c2[k + 3] * u2;
  double acc3 = p[k + 3] + c3[k + 3] * u3;
  int r = k + 4;
  for (; r < r1; ++r) {
    const double ur = u[r];
    acc0 += c0[r] * ur;
    acc1 += c1[r] * ur;
    acc2 += c2[r] * ur;
    acc3 += c3[r] * ur;
    p[r] = (((p[r] + c0[r] * u0) + c1[r] * u1) + c2[r] * u2) + c3[r] * u3;
  }
  for (; r < l; ++r) {
    const double ur = u[r];
    acc0 += c0[r] * ur;
    acc1 += c1[r] * ur;
    acc2 += c2[r] * ur;
    acc3 += c3[r] * ur;
  }
  p[k] = acc0;
  p[k + 1] = acc1;
  p[k + 2] = acc2;
  p[k + 3] = acc3;
}

// The columns of one step of the reduction: E the off-diagonal being
// written, U the reflector and P the product, of N values each.
struct StepColumns {
  double* e;
  double* u;
  double* p;
};

double reflect_row(ThreadTeam& team, double* a, int n, int i, int rows_before, StepColumns step,
                   std::size_t share_from) {
  double* const e = step.e;
  double* const u = step.u;
  double* const p = step.p;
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

  const std::size_t triangle = static_cast<std::size_t>(l) * (l + 1) / 2;
  // p = (lower triangle, taken as symmetric) * u, by bands of rows: p[r]
  // gathers column k's term for every k < r in turn, then runs down column
  // r, as in the one-thread kernel. That run is one chain of dependent
  // additions, the longest part of the step: the bands are cut so that each
  // member has about as many of those additions.
  share(
      team, triangle,
      [&](unsigned member, unsigned size) {
        const IndexRange band = triangle_columns(l, member, size);
        const int r0 = static_cast<int>(band.first);
        const int r1 = static_cast<int>(band.last);
        std::fill(p + r0, p + r1, 0.0);
        for (int k = 0; k < r0; ++k) {
          const double* col_k = column(a, n, k);
          const double uk = u[k];
          for (int r = r0; r < r1; ++r) p[r] += col_k[r] * uk;
        }
        int k = r0;
        for (; k + 4 <= r1; k += 4) own_columns_of_four(a, n, k, l, r1, u, p);
        for (; k < r1; ++k) {
          const double* col_k = column(a, n, k);
          const double uk = u[k];
          double acc = p[k] + col_k[k] * uk;
          int r = k + 1;
          for (; r < r1; ++r) {
            acc += col_k[r] * u[r];
            p[r] += col_k[r] * uk;
          }
          for (; r < l; ++r) acc += col_k[r] * u[r];
          p[k] = acc;
        }
      },
      share_from);
  f = 0.0;
  for (int j = 0; j < l; ++j) {
    e[j] = p[j] / h;
    f += e[j] * u[j];
  }
  const double hh = f / (h + h);
  for (int j = 0; j < l; ++j) e[j] = e[j] - hh * u[j];
  share(
      team, triangle,
      [&](unsigned member, unsigned size) {
        const IndexRange columns = triangle_columns(l, member, size);
        for (int k = static_cast<int>(columns.first); k < static_cast<int>(columns.last); ++k) {
          double* col_k = column(a, n, k);
          const double ek = e[k];
          const double uk = u[k];
          for (int j = k; j < l; ++j) col_k[j] = (col_k[j] - u[j] * ek) - e[j] * uk;
        }
      },
      share_from);
  return h;
}

void accumulate_row(ThreadTeam& team, double* a, int n, int i, double* v, std::size_t share_from) {
  const int l = i;
  for (int k = 0; k < l; ++k) v[k] = a[i + static_cast<std::size_t>(k) * n];
  const double* col_i = column(a, n, i);
  share(
      team, static_cast<std::size_t>(l) * l,
      [&](unsigned member, unsigned size) {
        const IndexRange columns = member_range(static_cast<std::size_t>(l), member, size);
        int j = static_cast<int>(columns.first);
        const int last = static_cast<int>(columns.last);
        // Four columns at a time: four independent sums keep the pipeline busy.
        for (; j + 4 <= last; j += 4) {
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
        for (; j < last; ++j) {
          double* cj = column(a, n, j);
          double g = 0.0;
          for (int k = 0; k < l; ++k) g += v[k] * cj[k];
          for (int k = 0; k < l; ++k) cj[k] -= g * col_i[k];
        }
      },
      share_from);
}

constexpr int kPanel = 4;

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

// Rotations gathered before a batch is applied: a band of rows passes
// through them while it stays in the cache.
constexpr std::size_t kRotationBatch = 4096;
constexpr std::size_t kLineBytes = 64;
constexpr std::size_t kLineDoubles = kLineBytes / sizeof(double);
constexpr std::size_t kRotationRows = 4 * kLineDoubles;

// Applies ROTATIONS in order to rows 0 .. rows - 1 of the columns at A.
// A sweep of the QL iterations rotates columns i + 1 and i, then i and
// i - 1, and so on down: the new column i of one rotation is the old right
// column of the next, so it is carried in registers along such a run and
// stored once. Each value still undergoes the same operations in the same
// order. ROWS_FIXED, when not 0, is the number of rows, known here so that
// the carried values stay in registers.
template <std::size_t RowsFixed, typename Rotations>
void rotate_band(double* a, std::size_t stride, std::size_t rows_given,
                 const Rotations& rotations) {
  const std::size_t rows = RowsFixed != 0 ? RowsFixed : rows_given;
  double carry[kRotationRows];
  const std::size_t count = rotations.size();
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    while (end < count && rotations[end].i == rotations[end - 1].i - 1) ++end;
    const double* top = a + static_cast<std::size_t>(rotations[first].i + 1) * stride;
    for (std::size_t k = 0; k < rows; ++k) carry[k] = top[k];
    for (std::size_t q = first; q < end; ++q) {
      const double c = rotations[q].c;
      const double s = rotations[q].s;
      double* left = a + static_cast<std::size_t>(rotations[q].i) * stride;
      double* right = left + stride;
      for (std::size_t k = 0; k < rows; ++k) {
        const double f = carry[k];
        const double l = left[k];
        right[k] = s * l + c * f;
        carry[k] = c * l - s * f;
      }
    }
    double* bottom = a + static_cast<std::size_t>(rotations[end - 1].i) * stride;
    for (std::size_t k = 0; k < rows; ++k) bottom[k] = carry[k];
    first = end;
  }
}

}  // namespace

void householder_tridiagonalize(ThreadTeam& team, double* a, int n, int rows_before,
                                const TridiagonalForm& out, std::size_t share_from) {
  if (n < 1) return;
  double* const d = out.d;
  double* const e = out.e;
  std::vector<double>& work = out.work;
  work.assign(2 * static_cast<std::size_t>(n), 0.0);
  double* u = work.data();
  double* p = u + n;
  for (int i = n - 1; i >= 1; --i)
    d[i] = reflect_row(team, a, n, i, rows_before, {e, u, p}, share_from);
  d[0] = 0.0;
  e[0] = 0.0;
  for (int i = 0; i < n; ++i) {
    if (d[i] != 0.0) accumulate_row(team, a, n, i, u, share_from);
    double* col_i = column(a, n, i);
    d[i] = col_i[i];
    col_i[i] = 1.0;
    for (int j = 0; j < i; ++j) {
      col_i[j] = 0.0;
      a[i + static_cast<std::size_t>(j) * n] = 0.0;
    }
  }
}

ColumnRotations::ColumnRotations(ThreadTeam& team, double* a, int rows)
    : team_(team), a_(a), rows_(rows) {
  stride_ = (static_cast<std::size_t>(rows) + kLineDoubles - 1) / kLineDoubles * kLineDoubles;
  // Columns i and i + 1 of the rotations, and one line to align the start.
  storage_.assign(stride_ * static_cast<std::size_t>(rows) + kLineDoubles, 0.0);
  const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
  const std::size_t skip = (kLineBytes - address % kLineBytes) % kLineBytes / sizeof(double);
  copy_ = storage_.data() + skip;
  for (int j = 0; j < rows; ++j) {
    std::copy_n(a + static_cast<std::size_t>(j) * rows, rows, copy_ + j * stride_);
  }
  pending_.reserve(kRotationBatch);
}

void ColumnRotations::add(int i, double c, double s) {
  pending_.push_back({i, c, s});
  if (pending_.size() == kRotationBatch) flush();
}

void ColumnRotations::finish() {
  flush();
  for (int j = 0; j < rows_; ++j) {
    std::copy_n(copy_ + j * stride_, rows_, a_ + static_cast<std::size_t>(j) * rows_);
  }
}

void ColumnRotations::flush() {
  if (pending_.empty()) return;
  const std::size_t lines = stride_ / kLineDoubles;
  share(team_, pending_.size() * static_cast<std::size_t>(rows_),
        [&](unsigned member, unsigned size) {
          // Whole cache lines of every column for each member, worked in
          // bands of a few rows that stay in the first-level cache through
          // the whole batch.
          const IndexRange mine = member_range(lines, member, size);
          const std::size_t first = mine.first * kLineDoubles;
          const std::size_t last =
              std::min(mine.last * kLineDoubles, static_cast<std::size_t>(rows_));
          double* const a = copy_;
          const std::size_t stride = stride_;
          for (std::size_t b0 = first; b0 < last; b0 += kRotationRows) {
            const std::size_t rows = std::min(last - b0, kRotationRows);
            if (rows == kRotationRows) {
              rotate_band<kRotationRows>(a + b0, stride, kRotationRows, pending_);
            } else {
              rotate_band<0>(a + b0, stride, rows, pending_);
            }
          }
        });
  pending_.clear();
}

void eigen_product(ThreadTeam& team, const double* e, int n, const double* s, double* t,
                   std::vector<double>& work) {
  if (n < 1) return;
  const int panels = (n + kPanel - 1) / kPanel;
  const std::size_t panel_size = static_cast<std::size_t>(kPanel) * n;
  const unsigned members = team.size();
  // W = E diag(1/s), packed by panels of rows; then one panel of E rows for
  // each member.
  work.resize(panel_size * (panels + members));
  double* packed_w = work.data();
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  share(team, cells, [&](unsigned member, unsigned size) {
    const IndexRange mine = member_range(static_cast<std::size_t>(panels), member, size);
    for (std::size_t q = mine.first; q < mine.last; ++q) {
      pack_rows(e, n, static_cast<int>(q) * kPanel, s, packed_w + panel_size * q);
    }
  });
  // Panel p costs as many panel products as there are panels from p on:
  // members take the next panel in turn.
  std::atomic<int> next{0};
  share(team, cells * n / 2, [&](unsigned member, unsigned) {
    double* packed_e = packed_w + panel_size * (panels + member);
    for (int p; (p = next.fetch_add(1, std::memory_order_relaxed)) < panels;) {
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
  });
}

}  // namespace kalvorin
