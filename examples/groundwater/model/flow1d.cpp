// Finite differences on nodes with one conductivity per cell. With the
// recharge of each node's half-cells lumped onto it, the node balance is
// exact for the piecewise quadratic profile, so the node heads equal the
// analytic solution when the zone boundaries fall on nodes.
#include "flow1d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gwmodel {
namespace {

double cell_size(const Aquifer& a) { return a.length / a.cells; }

double transmissivity(const Aquifer& a, const Solution& s, int cell) {
  return a.zones[s.cell_zone[cell]].conductivity * a.thickness;
}

// Solves the interior rows of the node balance: row i (node i, 1..n-1) has
// c[i-1] + c[i] on the diagonal and -c[i-1], -c[i] beside it, where c are the
// cell conductances. rhs has one entry per node; entries 0 and n are unused.
// Returns the values at every node, 0 at both ends.
std::vector<double> solve_balance(const std::vector<double>& c, std::vector<double> rhs) {
  const std::size_t n = c.size();
  std::vector<double> x(n + 1, 0.0);
  if (n < 2) return x;
  std::vector<double> upper(n, 0.0);
  // Forward elimination (the matrix is diagonally dominant: no pivoting).
  double previous_upper = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double lower = i > 1 ? -c[i - 1] : 0.0;
    const double pivot = c[i - 1] + c[i] - lower * previous_upper;
    upper[i] = i + 1 < n ? -c[i] / pivot : 0.0;
    rhs[i] = (rhs[i] - lower * rhs[i - 1]) / pivot;
    previous_upper = upper[i];
  }
  x[n - 1] = rhs[n - 1];
  for (std::size_t i = n - 2; i >= 1; --i) x[i] = rhs[i] - upper[i] * x[i + 1];
  return x;
}

std::vector<double> conductances(const Aquifer& a, const Solution& s) {
  std::vector<double> c(a.cells);
  for (int e = 0; e < a.cells; ++e) c[e] = transmissivity(a, s, e) / cell_size(a);
  return c;
}

// The cell holding x (clamped to the aquifer) and x's distance from the
// cell's left node.
struct Place {
  int cell;
  double offset;
};

Place place_of(const Aquifer& a, double x) {
  const double dx = cell_size(a);
  x = std::clamp(x, 0.0, a.length);
  const int cell = std::min(static_cast<int>(x / dx), a.cells - 1);
  return {cell, x - cell * dx};
}

bool is_recharge(const Aquifer& a, int p) { return p == static_cast<int>(a.zones.size()); }

}  // namespace

const char* check(const Aquifer& a) {
  if (!(a.length > 0) || !std::isfinite(a.length)) return "length must be positive";
  if (a.cells < 1) return "cells must be at least 1";
  if (!(a.thickness > 0) || !std::isfinite(a.thickness)) return "thickness must be positive";
  if (!(a.width > 0) || !std::isfinite(a.width)) return "width must be positive";
  if (!std::isfinite(a.head_left) || !std::isfinite(a.head_right) || !std::isfinite(a.recharge))
    return "heads and recharge must be finite numbers";
  if (a.zones.empty()) return "no zone given";
  if (a.zones.front().start != 0) return "the first zone must start at 0";
  for (std::size_t z = 0; z < a.zones.size(); ++z) {
    if (!(a.zones[z].conductivity > 0) || !std::isfinite(a.zones[z].conductivity))
      return "conductivities must be positive";
    if (z > 0 && !(a.zones[z].start > a.zones[z - 1].start && a.zones[z].start < a.length))
      return "zone starts must ascend and lie inside the aquifer";
  }
  return "";
}

int parameter_count(const Aquifer& a) { return static_cast<int>(a.zones.size()) + 1; }

Solution solve(const Aquifer& a) {
  Solution s;
  const double dx = cell_size(a);
  s.cell_zone.resize(a.cells);
  for (int e = 0; e < a.cells; ++e) {
    const double middle = (e + 0.5) * dx;
    int zone = 0;
    while (zone + 1 < static_cast<int>(a.zones.size()) && a.zones[zone + 1].start <= middle) ++zone;
    s.cell_zone[e] = zone;
  }
  const std::vector<double> c = conductances(a, s);
  std::vector<double> rhs(a.cells + 1, a.recharge * dx);
  if (a.cells >= 2) {
    rhs[1] += c[0] * a.head_left;
    rhs[a.cells - 1] += c[a.cells - 1] * a.head_right;
  }
  s.heads = solve_balance(c, rhs);
  s.heads.front() = a.head_left;
  s.heads.back() = a.head_right;
  return s;
}

double head_at(const Aquifer& a, const Solution& s, double x) {
  const double dx = cell_size(a);
  const Place at = place_of(a, x);
  const double u = at.offset;
  const double left = s.heads[at.cell], right = s.heads[at.cell + 1];
  return left + (right - left) * u / dx +
         a.recharge * u * (dx - u) / (2 * transmissivity(a, s, at.cell));
}

double flow_at(const Aquifer& a, const Solution& s, double x) {
  const double dx = cell_size(a);
  const Place at = place_of(a, x);
  const double gradient_flow =
      transmissivity(a, s, at.cell) * (s.heads[at.cell] - s.heads[at.cell + 1]) / dx;
  return a.width * (gradient_flow + a.recharge * (at.offset - dx / 2));
}

Derivatives differentiate(const Aquifer& a, const Solution& s) {
  // Differentiating the node balance gives the same matrix with the
  // derivative of the balance terms on the right-hand side.
  const double dx = cell_size(a);
  const std::vector<double> c = conductances(a, s);
  const std::vector<double>& h = s.heads;
  Derivatives d;
  for (int p = 0; p < parameter_count(a); ++p) {
    std::vector<double> rhs(a.cells + 1, 0.0);
    for (int i = 1; i < a.cells; ++i) {
      if (is_recharge(a, p)) {
        rhs[i] = dx;
        continue;
      }
      const double dc = a.thickness / dx;  // d(conductance)/d(conductivity)
      if (s.cell_zone[i - 1] == p) rhs[i] += dc * (h[i - 1] - h[i]);
      if (s.cell_zone[i] == p) rhs[i] += dc * (h[i + 1] - h[i]);
    }
    d.heads.push_back(solve_balance(c, rhs));
  }
  return d;
}

double head_derivative_at(const Aquifer& a, const Solution& s, const Derivatives& d, int p,
                          double x) {
  const double dx = cell_size(a);
  const Place at = place_of(a, x);
  const double u = at.offset;
  const std::vector<double>& dh = d.heads[p];
  const double t = transmissivity(a, s, at.cell);
  double value = dh[at.cell] + (dh[at.cell + 1] - dh[at.cell]) * u / dx;
  const double bubble = u * (dx - u) / (2 * t);  // the recharge term over the recharge
  if (is_recharge(a, p))
    value += bubble;
  else if (s.cell_zone[at.cell] == p)
    value -= a.recharge * bubble * a.thickness / t;
  return value;
}

double flow_derivative_at(const Aquifer& a, const Solution& s, const Derivatives& d, int p,
                          double x) {
  const double dx = cell_size(a);
  const Place at = place_of(a, x);
  const std::vector<double>& dh = d.heads[p];
  double value = transmissivity(a, s, at.cell) * (dh[at.cell] - dh[at.cell + 1]) / dx;
  if (is_recharge(a, p))
    value += at.offset - dx / 2;
  else if (s.cell_zone[at.cell] == p)
    value += a.thickness * (s.heads[at.cell] - s.heads[at.cell + 1]) / dx;
  return a.width * value;
}

}  // namespace gwmodel
