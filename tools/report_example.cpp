// Writes the sensitivity report of a small groundwater-like problem, the
// source of docs/report-example.png.
//
// Steady flow in a 1-D aquifer of 1000 m draining to a river at x = 0, no
// flow at x = 1000, uniform recharge R, three zones of transmissivity T1
// (0-300 m), T2 (300-700 m) and T3 (700-1000 m), and a river bed of
// conductance C: Q(x) = R (1000 - x), h(0) = river stage + R 1000 / C and
// dh/dx = Q(x) / T(x). Observations: 18 heads and two flows (the river
// gain and the flow at 500 m, correlated through the same gauge). Central
// differences of 1% on simulated values written with 7 significant digits,
// as a model output file would hold them.
//
// Build and run from the worktree root after the default build:
//   g++ -std=c++20 -O2 -Isrc tools/report_example.cpp build/default/libkalvorin_core.a
//       -o /tmp/report_example && (cd /tmp && ./report_example)
//   tools/render_report.sh /tmp/example.report.html docs/report-example.png
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/number_format.h"
#include "matrix/cd_matrix.h"
#include "matrix/inverse.h"
#include "report/sensitivity_report.h"

namespace {

constexpr double kLength = 1000.0;
constexpr double kStage = 10.0;
constexpr int kHeads = 18;

// Parameters: T1, T2, T3, R, C.
std::vector<double> simulate(const std::vector<double>& b) {
  const double zone_end[3] = {300.0, 700.0, kLength};
  const double recharge = b[3];
  std::vector<double> sim;
  for (int w = 0; w < kHeads; ++w) {
    const double x = 25.0 + w * 55.0;
    // h(x) = h(0) + integral of R (L - s) / T(s) over [0, x], zone by zone.
    double h = kStage + recharge * kLength / b[4];
    double start = 0.0;
    for (int z = 0; z < 3 && start < x; ++z) {
      const double end = std::min(x, zone_end[z]);
      h += recharge * (kLength * (end - start) - (end * end - start * start) / 2.0) / b[z];
      start = end;
    }
    sim.push_back(h);
  }
  sim.push_back(recharge * kLength);          // river gain
  sim.push_back(recharge * (kLength - 500));  // flow at 500 m
  // Model output of 7 significant digits.
  for (double& v : sim) {
    std::string text;
    kalvorin::append_significant(text, v, 7);
    v = std::strtod(text.c_str(), nullptr);
  }
  return sim;
}

}  // namespace

int main() {
  using namespace kalvorin;
  const std::vector<double> values = {50.0, 200.0, 20.0, 5e-4, 1.0};
  const char* names[] = {"T1", "T2", "T3", "RECHARGE", "RIVERBED_C"};
  const char* groups[] = {"TRANSMISS", "TRANSMISS", "TRANSMISS", "RECHARGE", "RIVER"};
  const int nadj = 5;
  const int ndep = kHeads + 2;

  std::vector<double> sensitivities;
  std::vector<std::vector<double>> forward(nadj), backward(nadj);
  const std::vector<double> base = simulate(values);
  for (int k = 0; k < nadj; ++k) {
    std::vector<double> up = values, down = values;
    up[k] *= 1.01;
    down[k] *= 0.99;
    const std::vector<double> sim_up = simulate(up), sim_down = simulate(down);
    for (int i = 0; i < ndep; ++i) {
      sensitivities.push_back((sim_up[i] - sim_down[i]) / (up[k] - down[k]));
      forward[k].push_back((sim_up[i] - base[i]) / (up[k] - values[k]));
      backward[k].push_back((base[i] - sim_down[i]) / (values[k] - down[k]));
    }
  }

  // Heads: standard deviation 0.1 m. Flows: 10% of their value, correlation 0.6.
  std::vector<double> head_variances(kHeads, 0.01);
  CDMATRIX heads;
  UTL_VEC2CDMATRIX_D(kHeads, head_variances, heads);
  const double s1 = 0.1 * base[kHeads], s2 = 0.1 * base[kHeads + 1];
  CDMATRIX flows;
  UTL_ARR2CDMATRIX_D(2, 2, std::vector<double>{s1 * s1, 0.6 * s1 * s2, 0.6 * s1 * s2, s2 * s2},
                     flows);
  CDMATRIX vc, sqrt_weights;
  UTL_COMBINESQMATRIX(heads, flows, vc);
  int ifail = 0;
  double logdet = 0.0;
  UTL_SVD(ifail, vc, sqrt_weights, logdet);
  if (ifail != 0) return 1;

  SensitivityReportInput input;
  input.sensitivities = sensitivities;
  input.sqrt_weights = &sqrt_weights;
  for (int k = 0; k < nadj; ++k) {
    ReportParameter p;
    p.name = names[k];
    p.group = groups[k];
    p.value = values[k];
    p.bscal = 2.2250738585072014e-308;
    p.ln = k < 3 ? 1 : 0;
    p.isenmethod = 2;
    p.forward_quotients = forward[k];
    p.backward_quotients = backward[k];
    input.parameters.push_back(p);
  }
  // Made-up measurements: the simulated values with errors of a few per cent
  // of their standard deviations' size.
  for (int i = 0; i < kHeads; ++i) {
    input.observations.push_back({"HEAD_" + std::to_string(25 + i * 55) + "M", "HEADS",
                                  base[i] + 0.03 * std::sin(1.7 * i), base[i]});
  }
  input.observations.push_back({"RIVER_GAIN", "FLOWS", 1.08 * base[kHeads], base[kHeads]});
  input.observations.push_back({"FLOW_500M", "FLOWS", 0.95 * base[kHeads + 1], base[kHeads + 1]});
  write_sensitivity_report(input, "example");
  return 0;
}
