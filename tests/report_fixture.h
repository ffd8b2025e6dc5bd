// Small sensitivity problems for the report tests: the sensitivities, the
// square-root weights and the names, kept alive for the input's spans.
#ifndef KALVORIN_TESTS_REPORT_FIXTURE_H_
#define KALVORIN_TESTS_REPORT_FIXTURE_H_

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "matrix/cd_matrix.h"
#include "matrix/inverse.h"
#include "report/sensitivity_report.h"

namespace kalvorin::testing {

struct ReportProblem {
  // Row k: the sensitivities of every observation to parameter k.
  std::vector<std::vector<double>> rows;
  std::vector<double> flat;
  CDMATRIX sqrt_weights;
  SensitivityReportInput stored;

  // The input, its spans pointing into this problem (which may have moved).
  SensitivityReportInput& input() {
    stored.sensitivities = flat;
    stored.sqrt_weights = &sqrt_weights;
    return stored;
  }

  // Parameters named P1, P2, ... with the given values; observations O1,
  // O2, ... in groups named by GROUPS.
  ReportProblem(std::vector<std::vector<double>> sensitivities, std::vector<double> values,
                std::vector<std::string> groups)
      : rows(std::move(sensitivities)) {
    for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
    for (std::size_t k = 0; k < values.size(); ++k) {
      ReportParameter p;
      p.name = "P" + std::to_string(k + 1);
      p.group = "PG";
      p.value = values[k];
      p.bscal = 2.2250738585072014e-308;
      stored.parameters.push_back(p);
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
      stored.observations.push_back({"O" + std::to_string(i + 1), groups[i]});
    }
  }

  // Square-root weights of uncorrelated observations with these variances.
  void variances(const std::vector<double>& v) {
    std::vector<double> root(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) root[i] = 1.0 / std::sqrt(v[i]);
    SystemEnv env;
    RunContext ctx(env);
    UTL_VEC2CDMATRIX_D(ctx, static_cast<int>(v.size()), root, sqrt_weights);
  }

  // Square-root weights of one variance-covariance matrix (column-major),
  // through the same inversion the observations' weighting uses.
  void covariance(int n, const std::vector<double>& full) {
    SystemEnv env;
    RunContext ctx(env);
    CDMATRIX vc;
    UTL_ARR2CDMATRIX_D(ctx, n, n, full, vc);
    if (UTL_SVD(ctx, vc, sqrt_weights).ifail != 0)
      throw std::runtime_error("covariance not positive definite");
  }
};

// Two parameters, three uncorrelated observations with variances 4, 1 and
// 0.25 (square-root weights 0.5, 1, 2). P1 = 2 and P2 = -0.5 (scale 0.5):
//   dss(P1) = (0.5*1*2, 0, 2*(-2)*2) = (1, 0, -8)
//   dss(P2) = (0, 1*3*0.5, 2*1*0.5)  = (0, 1.5, 1)
// Normal matrix [[65, -8], [-8, 3.25]].
inline ReportProblem diagonal_problem() {
  ReportProblem p({{1.0, 0.0, -2.0}, {0.0, 3.0, 1.0}}, {2.0, -0.5}, {"G1", "G1", "G2"});
  p.variances({4.0, 1.0, 0.25});
  return p;
}

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_REPORT_FIXTURE_H_
