/*
 * Checks the three CSV writers and the file names by writing small files and reading their lines
 * back. The fixture fills two effect tables by hand with two steps per parameter, and the tests
 * compare the fields read back with the same tables' summaries, so text and memory must agree to
 * the last bit. A few expected values are worked out by hand as well, so that an error shared by
 * the table and the file would still show.
 */
#include "screening/morris_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_lines;
constexpr auto fields = testing::csv_fields;
using testing::TempDir;

// strtod gives 0 for text that is not a number, so a broken field fails against a nonzero
// expectation but could pass against a zero one.
double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class MorrisFilesTest : public ::testing::Test {
 protected:
  MorrisFilesTest() : objective_(3, 1), observations_(3, 2) {
    // Two trajectories; effects with no short decimal form, so that the
    // files must carry every digit.
    const double o0[] = {0.0}, o1[] = {1.0 / 3.0}, o2[] = {-2.0 / 7.0};
    for (int k = 0; k < 3; ++k) {
      // Only ky gets effects of opposite sign, about -1.43 and 1.67, so its mu (0.119) and mu*
      // (1.548) differ and swapped columns would be noticed.
      objective_.add(k, o0, k == 1 ? o2 : o1, 0.1 * (k + 1));
      objective_.add(k, o0, o1, 0.1 * (k + 1));
      const double before[] = {1.0, 2.0}, after[] = {1.0 + k, 2.0 + 1.0 / 3.0};
      // The first observation changes by k and the second by 1/3, so a mix-up of observations
      // shows in the numbers.
      observations_.add(k, before, after, 2.0 / 3.0);
      observations_.add(k, before, after, -2.0 / 3.0);
    }
  }
  TempDir dir_;
  testing::TestContext context_;
  // Some names carry trailing blanks, as fixed-width fields do; the tests expect them trimmed in
  // the files.
  ScreenedNames names_{{"kx          ", "ky", "kz"}, {"soil        ", "soil", "river"}};
  EffectTable objective_, observations_;
};

TEST_F(MorrisFilesTest, ObjectiveFileRanksByMeanAbsoluteEffectAndReadsBackExactly) {
  write_morris_csv(context_.ctx, "run.morris.csv", names_, objective_);
  const std::vector<std::string> lines = read_lines("run.morris.csv");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "parameter,group,mu,mu_star,sigma,rank");
  // mu* by hand: kx (1/3)/0.1 twice; ky (2/7)/0.2 and (1/3)/0.2; kz (1/3)/0.3.
  const char* expected_rank[] = {"1", "2", "3"};
  for (int k = 0; k < 3; ++k) {
    const std::vector<std::string> f = fields(lines[static_cast<std::size_t>(k) + 1]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], std::string(k == 0 ? "kx" : k == 1 ? "ky" : "kz"));
    const EffectSummary s = objective_.summary(k, 0);
    // Exact comparison is intended: a shortest round-trip number must read back as the same
    // double.
    EXPECT_EQ(number(f[2]), s.mu);
    EXPECT_EQ(number(f[3]), s.mu_star);
    EXPECT_EQ(number(f[4]), s.sigma);
    EXPECT_EQ(f[5], expected_rank[k]);
  }
  EXPECT_EQ(fields(lines[1])[1], "soil");
  // A tolerance is needed here because the hand formula rounds in another order than the table
  // does; the value is about 1.5476.
  EXPECT_NEAR(number(fields(lines[2])[3]), (2.0 / 7.0 + 1.0 / 3.0) / 2.0 / 0.2, 1e-15);
}

TEST_F(MorrisFilesTest, ObservationFileHasEveryObservationAndParameter) {
  write_morris_obs_csv(context_.ctx, "run.morris_obs.csv", names_, {"head_1", "flow"},
                       observations_);
  const std::vector<std::string> lines = read_lines("run.morris_obs.csv");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "observation,parameter,mu,mu_star,sigma");
  const char* parameters[] = {"kx", "ky", "kz"};
  for (int j = 0; j < 2; ++j) {
    for (int k = 0; k < 3; ++k) {
      const std::vector<std::string> f = fields(lines[static_cast<std::size_t>(1 + 3 * j + k)]);
      ASSERT_EQ(f.size(), 5u);
      EXPECT_EQ(f[0], j == 0 ? "head_1" : "flow");
      EXPECT_EQ(f[1], parameters[k]);
      const EffectSummary s = observations_.summary(k, j);
      EXPECT_EQ(number(f[2]), s.mu);
      EXPECT_EQ(number(f[3]), s.mu_star);
      EXPECT_EQ(number(f[4]), s.sigma);
    }
  }
  // Up and down steps of the same change: mean 0, mean absolute 3/2 k.
  EXPECT_EQ(fields(lines[3])[2], "0.0");
  EXPECT_EQ(fields(lines[3])[3], "3.0");
}

TEST_F(MorrisFilesTest, DesignFileNumbersTrajectoriesFromOneAndStepsFromZero) {
  // Two trajectories of three parameters: four points each.
  write_morris_design_csv(context_.ctx, "run.morris_design.csv", names_, 2, [](int t) {
    std::vector<double> values;
    // Each value encodes its point and parameter: 4.1 is point 4, parameter 1, so a misplaced
    // value can be traced. Trajectory t must begin at point 4t.
    for (int point = 4 * t; point < 4 * t + 4; ++point)
      for (int k = 0; k < 3; ++k) values.push_back(point + 0.1 * k);
    return values;
  });
  const std::vector<std::string> lines = read_lines("run.morris_design.csv");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "trajectory,step,kx,ky,kz");
  EXPECT_EQ(lines[1], "1,0,0.0,0.1,0.2");
  EXPECT_EQ(lines[4], "1,3,3.0,3.1,3.2");
  EXPECT_EQ(lines[5], "2,0,4.0,4.1,4.2");
  EXPECT_EQ(lines[8], "2,3,7.0,7.1,7.2");
}

TEST(MorrisFileNames, RootIsTrimmed) {
  const MorrisFileNames n = morris_file_names("  case ");
  EXPECT_EQ(n.effects, "case.morris.csv");
  EXPECT_EQ(n.observations, "case.morris_obs.csv");
  EXPECT_EQ(n.design, "case.morris_design.csv");
}

}  // namespace
}  // namespace kalvorin
