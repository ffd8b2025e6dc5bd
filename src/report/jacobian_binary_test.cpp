// The binary Jacobian read back by a reader written from the layout alone.
#include "report/jacobian_binary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "base/run_settings.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::ReportProblem;

struct JacobianFile {
  std::int32_t columns = 0, rows = 0, stored = 0;  // as written: negative counts
  std::map<std::pair<int, int>, double> elements;  // (row, column) from 1
  std::vector<std::string> column_names, row_names;
  std::size_t bytes_left = 0;
};

std::int32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b.at(at + k));
  return static_cast<std::int32_t>(u);
}

double le64(const std::string& b, std::size_t at) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b.at(at + k));
  double v = 0.0;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

JacobianFile read_jacobian(const std::string& path) {
  const std::string b = testing::read_file(path);
  JacobianFile j;
  j.columns = le32(b, 0);
  j.rows = le32(b, 4);
  j.stored = le32(b, 8);
  const int nrow = -j.rows;
  std::size_t at = 12;
  for (int e = 0; e < j.stored; ++e, at += 12) {
    const int k = le32(b, at);
    j.elements[{(k - 1) % nrow + 1, (k - 1) / nrow + 1}] = le64(b, at + 4);
  }
  for (int c = 0; c < -j.columns; ++c, at += 12) j.column_names.push_back(b.substr(at, 12));
  for (int r = 0; r < nrow; ++r, at += 20) j.row_names.push_back(b.substr(at, 20));
  j.bytes_left = b.size() - std::min(b.size(), at);
  return j;
}

TEST(JacobianBinary, ReadsBackToTheSensitivitiesWithoutTheZeros) {
  testing::TempDir dir;
  testing::reset_program_state();
  // Rows of the input are parameters: X(O1..O3, P1) = (1.5, 0, -2e-7), X(., P2) = (0, 3, 1e300).
  ReportProblem p({{1.5, 0.0, -2e-7}, {0.0, 3.0, 1e300}}, {1.0, 1.0}, {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  p.input().parameters[1].name = "TWELVECHARSX";
  p.input().observations[2].name = "an_observation_of_20";
  write_jacobian_binary("case.jcb", p.input());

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
  testing::reset_program_state();
}

TEST(JacobianBinary, AllZeroSensitivitiesStoreNoElement) {
  testing::TempDir dir;
  testing::reset_program_state();
  ReportProblem p({{0.0, 0.0}}, {1.0}, {"G", "G"});
  p.variances({1.0, 1.0});
  write_jacobian_binary("case.jcb", p.input());
  const JacobianFile j = read_jacobian("case.jcb");
  EXPECT_EQ(j.stored, 0);
  EXPECT_TRUE(j.elements.empty());
  EXPECT_EQ(j.row_names.size(), 2u);
  EXPECT_EQ(j.bytes_left, 0u);
  testing::reset_program_state();
}

}  // namespace
}  // namespace kalvorin
