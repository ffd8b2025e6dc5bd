// The finite-difference heads, flows and derivatives against the analytic
// solution of the same aquifer, computed here by integrating the flow law
// zone by zone instead of solving the node balance.
#include "flow1d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace gwmodel {
namespace {

// q(x) = q0 + R x per unit width and h(x) = h0 - q0 I0(x) - R I1(x), with
// I0 = integral of 1/T and I1 = integral of s/T from 0 to x.
struct Analytic {
  const Aquifer& a;

  double zone_end(std::size_t z) const {
    return z + 1 < a.zones.size() ? a.zones[z + 1].start : a.length;
  }
  void integrals(double x, double& i0, double& i1) const {
    i0 = i1 = 0;
    for (std::size_t z = 0; z < a.zones.size(); ++z) {
      const double from = a.zones[z].start, to = std::min(zone_end(z), x);
      if (to <= from) break;
      const double t = a.zones[z].conductivity * a.thickness;
      i0 += (to - from) / t;
      i1 += (to * to - from * from) / (2 * t);
    }
  }
  double q0() const {
    double i0, i1;
    integrals(a.length, i0, i1);
    return (a.head_left - a.head_right - a.recharge * i1) / i0;
  }
  double head(double x) const {
    double i0, i1;
    integrals(x, i0, i1);
    return a.head_left - q0() * i0 - a.recharge * i1;
  }
  double flow(double x) const { return a.width * (q0() + a.recharge * x); }
};

Aquifer one_zone(int cells) {
  Aquifer a;
  a.length = 1000;
  a.cells = cells;
  a.thickness = 20;
  a.width = 1;
  a.head_left = 100;
  a.head_right = 96;
  a.recharge = 0.0005;
  a.zones = {{0, 10}};
  return a;
}

Aquifer four_zones() {
  Aquifer a = one_zone(50);  // cells of 20 m: every zone boundary on a node
  a.width = 2000;
  a.zones = {{0, 15}, {200, 8}, {500, 25}, {800, 12}};
  return a;
}

// Relative tolerance of a result that is exact but for rounding.
void expect_close(double actual, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

TEST(Flow1dTest, OneZoneMatchesTheHandComputedProfile) {
  // h = h0 + (hL - h0) x / L + R x (L - x) / (2 T), q = T (h0 - hL) / L - R (L - 2x) / 2
  // with T = 200 m2/d, worked by hand. Seven cells: most points lie between nodes.
  const Aquifer a = one_zone(7);
  const Solution s = solve(a);
  struct Case {
    double x, head, flow;
  };
  const Case cases[] = {
      {0, 100, 0.55}, {250, 99.234375, 0.675}, {500, 98.3125, 0.8}, {1000, 96, 1.05}};
  for (const Case& c : cases) {
    expect_close(head_at(a, s, c.x), c.head, 1e-12, "head at " + std::to_string(c.x));
    expect_close(flow_at(a, s, c.x), c.flow, 1e-12, "flow at " + std::to_string(c.x));
  }
}

TEST(Flow1dTest, ZonedAquiferMatchesTheAnalyticSolution) {
  const Aquifer a = four_zones();
  const Solution s = solve(a);
  const Analytic exact{a};
  for (double x : {0.0, 7.5, 100.0, 199.0, 200.0, 333.3, 512.0, 799.9, 800.0, 910.0, 1000.0}) {
    expect_close(head_at(a, s, x), exact.head(x), 1e-11, "head at " + std::to_string(x));
    expect_close(flow_at(a, s, x), exact.flow(x), 1e-9, "flow at " + std::to_string(x));
  }
  // Whatever falls as recharge leaves through the two rivers.
  expect_close(flow_at(a, s, a.length) - flow_at(a, s, 0), a.recharge * a.length * a.width, 1e-12,
               "mass balance");
}

TEST(Flow1dTest, OneZoneDerivativesMatchTheirClosedForms) {
  // d h / d R = x (L - x) / (2 K b), d h / d K = -R x (L - x) / (2 K^2 b),
  // d q / d K = b (h0 - hL) / L, d q / d R = -(L - 2x) / 2.
  const Aquifer a = one_zone(7);
  const Solution s = solve(a);
  const Derivatives d = differentiate(a, s);
  const double k = 10, b = 20, r = 0.0005, length = 1000;
  for (double x : {0.0, 250.0, 400.0, 1000.0}) {
    const double bubble = x * (length - x) / (2 * k * b);
    const std::string at = " at " + std::to_string(x);
    expect_close(head_derivative_at(a, s, d, 0, x), -r * bubble / k, 1e-12, "dh/dK" + at);
    expect_close(head_derivative_at(a, s, d, 1, x), bubble, 1e-12, "dh/dR" + at);
    expect_close(flow_derivative_at(a, s, d, 0, x), b * 4 / length, 1e-12, "dq/dK" + at);
    expect_close(flow_derivative_at(a, s, d, 1, x), -(length - 2 * x) / 2, 1e-12, "dq/dR" + at);
  }
}

TEST(Flow1dTest, ZonedDerivativesMatchDifferencesOfTheAnalyticSolution) {
  const Aquifer a = four_zones();
  const Solution s = solve(a);
  const Derivatives d = differentiate(a, s);
  ASSERT_EQ(parameter_count(a), 5);
  // Central differences of the analytic solution: truncation error of order
  // step^2, far below the tolerance.
  auto difference = [&](int p, const std::function<double(const Analytic&)>& result) {
    Aquifer up = a, down = a;
    double& u = p < 4 ? up.zones[p].conductivity : up.recharge;
    double& w = p < 4 ? down.zones[p].conductivity : down.recharge;
    const double step = 1e-4 * u;
    u += step;
    w -= step;
    return (result(Analytic{up}) - result(Analytic{down})) / (2 * step);
  };
  for (int p = 0; p < 5; ++p) {
    for (double x : {0.0, 90.0, 230.0, 520.0, 660.0, 910.0, 1000.0}) {
      const std::string what = "parameter " + std::to_string(p) + " at " + std::to_string(x);
      expect_close(head_derivative_at(a, s, d, p, x),
                   difference(p, [x](const Analytic& e) { return e.head(x); }), 1e-6,
                   "head " + what);
      expect_close(flow_derivative_at(a, s, d, p, x),
                   difference(p, [x](const Analytic& e) { return e.flow(x); }), 1e-6,
                   "flow " + what);
    }
  }
}

TEST(Flow1dTest, AquifersThatCannotBeSolvedAreNamed) {
  struct Case {
    const char* what;
    std::function<void(Aquifer&)> change;
  };
  const Case cases[] = {
      {"no cells", [](Aquifer& a) { a.cells = 0; }},
      {"zero thickness", [](Aquifer& a) { a.thickness = 0; }},
      {"negative conductivity", [](Aquifer& a) { a.zones[2].conductivity = -1; }},
      {"first zone not at 0", [](Aquifer& a) { a.zones[0].start = 5; }},
      {"zones out of order", [](Aquifer& a) { a.zones[2].start = 100; }},
      {"zone beyond the end", [](Aquifer& a) { a.zones[3].start = 1000; }},
      {"recharge not a number", [](Aquifer& a) { a.recharge = std::nan(""); }},
  };
  EXPECT_STREQ(check(four_zones()), "");
  for (const Case& c : cases) {
    Aquifer a = four_zones();
    c.change(a);
    EXPECT_STRNE(check(a), "") << c.what;
  }
}

}  // namespace
}  // namespace gwmodel
