// The scaled sensitivities' CSV file made on several threads gives the
// bytes of one thread, over enough rows for many chunks, with names that
// need quoting and the values whose shortest texts differ in form.
#include "report/report_csv.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_util.h"

namespace kalvorin {
namespace {

TEST(DssCsv, ThreadsGiveTheBytesOfOneThread) {
  testing::TempDir dir;
  testing::TestContext t;
  const double values[] = {1.0,
                           0.1,
                           -0.0,
                           1e20,
                           2.5e-07,
                           0.0,
                           5e-324,
                           1.7976931348623157e308,
                           0.30000000000000004,
                           1.2345678901234568e17,
                           -1e-5};
  SensitivityReportInput input;
  input.parameters.resize(3);
  input.parameters[0].name = "k1";
  input.parameters[1].name = "k,2";
  input.parameters[2].name = "k\"3";
  SensitivityAnalysis analysis;
  analysis.nadj = 3;
  analysis.ndep = 20000;
  for (int i = 0; i < analysis.ndep; ++i) {
    input.observations.push_back({"o" + std::to_string(i), i % 5 == 0 ? "g,x" : "g"});
  }
  for (int j = 0; j < analysis.nadj; ++j) {
    for (int i = 0; i < analysis.ndep; ++i) analysis.dss.push_back(values[(i + 4 * j) % 11]);
  }
  write_dss_csv(t.ctx, "one.csv", input, analysis, 1);
  const std::vector<std::string> lines = testing::read_lines("one.csv");
  ASSERT_EQ(lines.size(), 20001u);
  EXPECT_EQ(lines[0], "observation,group,k1,\"k,2\",\"k\"\"3\"");
  // Row i holds values i, i + 4 and i + 8 of the list (modulo 11).
  EXPECT_EQ(lines[1], "o0,\"g,x\",1.0,2.5e-07,0.30000000000000004");
  EXPECT_EQ(lines[3], "o2,g,-0.0,5.0e-324,-1.0e-05");
  for (unsigned threads : {2u, 6u, 40u}) {
    SCOPED_TRACE(threads);
    write_dss_csv(t.ctx, "many.csv", input, analysis, threads);
    EXPECT_TRUE(testing::read_file("many.csv") == testing::read_file("one.csv"));
  }
}

}  // namespace
}  // namespace kalvorin
