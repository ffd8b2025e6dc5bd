// The summary file parsed by Python's json module, its values against hand
// arithmetic, and null for what does not exist.
#include "report/summary_json.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/run_settings.h"
#include "report/group_shares.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::diagonal_problem;
using testing::ReportProblem;

// One line per value, so that the test can compare each.
const char* const kReadScript = R"(import json, sys
d = json.load(open(sys.argv[1]))
print("phi", repr(d["phi"]))
for g in d["groups"]:
    print("group", g["group"], g["observations"], repr(g["phi"]))
print("condition_number", repr(d["condition_number"]))
print("rank", repr(d["rank"]))
for p in d["parameters"]:
    print("parameter", p["parameter"], p["group"], repr(p["value"]), repr(p["scale"]),
          repr(p["css"]), repr(p["identifiability"]), p["largest_dss_observation"])
)";

class SummaryJsonTest : public ::testing::Test {
 protected:
  std::vector<std::string> summary_lines(ReportProblem& p) {
    const SensitivityAnalysis a = analyse_sensitivities(ctx, p.input());
    const ObservationInfluence f = observation_influence(ctx, p.input(), a);
    write_summary_json(ctx, "case.summary.json", p.input(), a, f, group_shares(ctx, p.input(), f));
    testing::write_file("read.py", kReadScript);
    const testing::ProcessResult r = testing::run_process("python3 read.py case.summary.json");
    EXPECT_EQ(r.exit_status, 0) << r.output;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(r.output.substr(start, end - start));
    return lines;
  }

  testing::TempDir dir_;
  // After the directory, so that its units are closed before it goes.
  testing::TestContext context_;
  RunContext& ctx = context_.ctx;
};

// The diagonal problem: dss(P1) = (1, 0, -8), dss(P2) = (0, 1.5, 1), so the
// largest are at O3 and O2; normal matrix [[65, -8], [-8, 3.25]], whose
// eigenvalues give the condition number sqrt((t + s) / (t - s)) with
// t = 68.25 and s = sqrt(61.75^2 + 256): 5.440580604153709. Weighted
// residuals (0.5, -0.5, 0.5).
TEST_F(SummaryJsonTest, HoldsTheVerdictOfTheDiagonalProblem) {
  ReportProblem p = diagonal_problem();
  p.input().parameters[0].name = "K\"1\\";
  const std::vector<double> observed = {10.0, 5.0, 1.0}, simulated = {9.0, 5.5, 0.75};
  for (int i = 0; i < 3; ++i) {
    p.input().observations[i].observed = observed[i];
    p.input().observations[i].simulated = simulated[i];
  }
  const std::vector<std::string> lines = summary_lines(p);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "phi 0.75");
  EXPECT_EQ(lines[1], "group G1 2 0.5");
  EXPECT_EQ(lines[2], "group G2 1 0.25");
  ASSERT_TRUE(lines[3].starts_with("condition_number ")) << lines[3];
  EXPECT_NEAR(std::stod(lines[3].substr(17)), 5.440580604153709, 1e-12);
  EXPECT_EQ(lines[4], "rank 2");
  EXPECT_TRUE(lines[5].starts_with("parameter K\"1\\ PG 2.0 2.0 ")) << lines[5];
  EXPECT_TRUE(lines[5].ends_with(" O3")) << lines[5];
  EXPECT_TRUE(lines[6].starts_with("parameter P2 PG -0.5 0.5 ")) << lines[6];
  EXPECT_TRUE(lines[6].ends_with(" O2")) << lines[6];
}

TEST_F(SummaryJsonTest, WhatDoesNotExistIsNull) {
  // A sensitivity that is not finite, and a parameter no observation responds to.
  ReportProblem p({{1.0, NAN}, {0.0, 0.0}}, {1.0, 1.0}, {"G", "G"});
  p.variances({1.0, 1.0});
  const std::vector<std::string> lines = summary_lines(p);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "condition_number None");
  EXPECT_EQ(lines[3], "rank None");
  EXPECT_TRUE(lines[4].ends_with(" None None O1")) << lines[4];
  EXPECT_EQ(lines[5], "parameter P2 PG 1.0 1.0 0.0 None None");
}

}  // namespace
}  // namespace kalvorin
