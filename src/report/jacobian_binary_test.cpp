// The binary Jacobian read back by a reader written from the layout alone.
#include "report/jacobian_binary.h"

#include <gtest/gtest.h>

#include "base/run_settings.h"
#include "jacobian_reader.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::JacobianFile;
using testing::read_jacobian;
using testing::ReportProblem;

TEST(JacobianBinary, ReadsBackToTheSensitivitiesWithoutTheZeros) {
  testing::TempDir dir;
  testing::TestContext t;
  // Rows of the input are parameters: X(O1..O3, P1) = (1.5, 0, -2e-7), X(., P2) = (0, 3, 1e300).
  ReportProblem p({{1.5, 0.0, -2e-7}, {0.0, 3.0, 1e300}}, {1.0, 1.0}, {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  p.input().parameters[1].name = "TWELVECHARSX";
  p.input().observations[2].name = "an_observation_of_20";
  write_jacobian_binary(t.ctx, "case.jcb", p.input());

  const JacobianFile j = read_jacobian("case.jcb");
  EXPECT_EQ(j.columns, -2);
  EXPECT_EQ(j.rows, -3);
  EXPECT_EQ(j.stored, 4);
  const std::map<std::pair<int, int>, double> expected = {
      {{1, 1}, 1.5}, {{3, 1}, -2e-7}, {{2, 2}, 3.0}, {{3, 2}, 1e300}};
  EXPECT_EQ(j.elements, expected);
  EXPECT_EQ(j.column_names, (std::vector<std::string>{"P1          ", "TWELVECHARSX"}));
  EXPECT_EQ(j.row_names, (std::vector<std::string>{"O1                  ", "O2                  ",
                                                    "an_observation_of_20"}));
  EXPECT_EQ(j.bytes_left, 0u);
  // 12 bytes of counts, 12 per element, 12 per parameter and 20 per observation.
  EXPECT_EQ(testing::read_file("case.jcb").size(), 12u + 4 * 12 + 2 * 12 + 3 * 20);
}

TEST(JacobianBinary, AllZeroSensitivitiesStoreNoElement) {
  testing::TempDir dir;
  testing::TestContext t;
  ReportProblem p({{0.0, 0.0}}, {1.0}, {"G", "G"});
  p.variances({1.0, 1.0});
  write_jacobian_binary(t.ctx, "case.jcb", p.input());
  const JacobianFile j = read_jacobian("case.jcb");
  EXPECT_EQ(j.stored, 0);
  EXPECT_TRUE(j.elements.empty());
  EXPECT_EQ(j.row_names.size(), 2u);
  EXPECT_EQ(j.bytes_left, 0u);
}

}  // namespace
}  // namespace kalvorin
