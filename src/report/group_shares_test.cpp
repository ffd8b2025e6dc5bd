// Phi and information by observation group against hand arithmetic, and
// the groups file as pandas would read it.
#include "report/group_shares.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/run_settings.h"
#include "platform/units.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::ReportProblem;

// The diagonal problem's weighted unscaled columns are a1 = (0.5, 0, -4)
// and a2 = (0, 3, 2) (the scales do not enter); its observations O1, O2 in
// G1 and O3 in G2. Weighted residuals (0.5, -0.5, 0.5): phi 0.5 and 0.25 of
// 0.75. Information of P1: 0.25 and 16 of 16.25; of P2: 9 and 4 of 13. A
// third parameter no observation responds to has no shares.
TEST(GroupShares, PhiAndInformationByGroup) {
  testing::TempDir dir;
  testing::TestContext t;
  ReportProblem p({{1.0, 0.0, -2.0}, {0.0, 3.0, 1.0}, {0.0, 0.0, 0.0}}, {2.0, -0.5, 1.0},
                  {"G1", "G1", "G2"});
  p.variances({4.0, 1.0, 0.25});
  ObservationInfluence f;
  f.weighted = {0.5, -0.5, 0.5};
  f.phi = 0.75;
  const std::vector<GroupShare> groups = group_shares(t.ctx, p.input(), f);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "G1");
  EXPECT_EQ(groups[0].observations, 2);
  EXPECT_EQ(groups[1].observations, 1);
  EXPECT_DOUBLE_EQ(groups[0].phi, 0.5);
  EXPECT_DOUBLE_EQ(groups[1].phi_share, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(groups[0].information[0] + groups[1].information[0], 1.0);
  EXPECT_TRUE(std::isnan(groups[0].information[2]));

  write_groups_csv(t.ctx, "case.groups.csv", p.input(), groups);
  EXPECT_EQ(testing::read_file("case.groups.csv"),
            "group,observations,phi,phi_share,P1,P2,P3\n"
            "G1,2,0.5,0.6666666666666666,0.015384615384615385,0.6923076923076923,\n"
            "G2,1,0.25,0.3333333333333333,0.9846153846153847,0.3076923076923077,\n");
}

// Groups come in the order of their first observation, even when their
// members are interleaved; a zero objective function has no shares.
TEST(GroupShares, InterleavedGroupsAndAPerfectFit) {
  testing::TestContext t;
  ReportProblem p({{1.0, 1.0, 1.0, 1.0}}, {1.0}, {"B", "A", "B", "A"});
  p.variances({1.0, 1.0, 1.0, 1.0});
  ObservationInfluence f;
  f.weighted = {0.0, 0.0, 0.0, 0.0};
  const std::vector<GroupShare> groups = group_shares(t.ctx, p.input(), f);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "B");
  EXPECT_EQ(groups[1].name, "A");
  EXPECT_EQ(groups[1].observations, 2);
  EXPECT_DOUBLE_EQ(groups[1].information[0], 0.5);
  EXPECT_TRUE(std::isnan(groups[0].phi_share));
}

}  // namespace
}  // namespace kalvorin
