// The report's files: CSV contents, the page parsed as XML, and the cases
// that leave a file out or stop.
#include "report/sensitivity_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/run_settings.h"
#include "platform/units.h"
#include "report/report_charts.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::diagonal_problem;
using testing::ReportProblem;
using testing::read_file;
using testing::read_lines;

// Counts, from the page parsed as XML: the rects of each chart group and
// the body rows of each table, "name=count" sorted by name.
const char* const kCountScript = R"(import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
counts = {}
for el in root.iter():
    name = el.get("id")
    if name and name.endswith(("-bars", "-cells")):
        counts[name] = sum(1 for c in el if c.tag.endswith("}rect"))
    elif name:
        counts[name] = sum(1 for c in el if c.tag.endswith("}tr")) - 1
print(" ".join(k + "=" + str(counts[k]) for k in sorted(counts)))
)";

class SensitivityReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_program_state();
    unit_open(IOUT, "out.txt", FileStatus::kReplace, FileAction::kWrite);
  }
  void TearDown() override { testing::reset_program_state(); }

  // The parsed counts of the page, or the parser's complaint.
  std::string page_counts(const std::string& page) {
    testing::write_file("count.py", kCountScript);
    const testing::ProcessResult r = testing::run_process("python3 count.py '" + page + "'");
    EXPECT_EQ(r.exit_status, 0) << r.output;
    return r.output;
  }

  testing::TempDir dir_;
};

// Fields of a CSV line without quotes.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  std::string f;
  while (std::getline(s, f, ',')) out.push_back(f);
  return out;
}

double number(const std::string& text) {
  EXPECT_NE(text.find('.'), std::string::npos) << text;
  return std::strtod(text.c_str(), nullptr);
}

TEST_F(SensitivityReportTest, CsvFilesHoldTheNumbersInRoundTripForm) {
  ReportProblem p = diagonal_problem();
  p.input().parameters[1].group = "A,\"B\"";
  write_sensitivity_report(p.input(), "  run1 ");

  const std::vector<std::string> css = read_lines("run1.css.csv");
  ASSERT_EQ(css.size(), 3u);
  EXPECT_EQ(css[0], "parameter,group,value,scale,css,css_ratio,identifiability,zero_sensitivities");
  EXPECT_TRUE(css[1].starts_with("P1,PG,2.0,2.0,")) << css[1];
  std::vector<std::string> row = fields(css[1]);
  ASSERT_EQ(row.size(), 8u);
  EXPECT_DOUBLE_EQ(number(row[4]), std::sqrt(65.0 / 3.0));
  EXPECT_EQ(row[5], "1.0");
  EXPECT_NEAR(number(row[6]), 1.0, 1e-14);
  EXPECT_EQ(row[7], "1");
  const std::string quoted_group = "P2,\"A,\"\"B\"\"\",";
  ASSERT_TRUE(css[2].starts_with(quoted_group)) << css[2];
  row = fields(css[2].substr(quoted_group.size()));
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(row[0], "-0.5");
  EXPECT_EQ(row[1], "0.5");
  EXPECT_DOUBLE_EQ(number(row[2]), std::sqrt(3.25 / 3.0));
  EXPECT_DOUBLE_EQ(number(row[3]), std::sqrt(0.05));

  EXPECT_EQ(read_file("run1.dss.csv"),
            "observation,group,P1,P2\nO1,G1,1.0,0.0\nO2,G1,0.0,1.5\nO3,G2,-8.0,1.0\n");

  const std::vector<std::string> pcc = read_lines("run1.pcc.csv");
  ASSERT_EQ(pcc.size(), 3u);
  EXPECT_EQ(pcc[0], "parameter,P1,P2");
  EXPECT_EQ(pcc[1].substr(0, 7), "P1,1.0,");
  EXPECT_NEAR(number(fields(pcc[1])[2]), 8.0 / std::sqrt(3.25 * 65.0), 1e-14);
  EXPECT_EQ(pcc[2].substr(pcc[2].size() - 4), ",1.0");
}

TEST_F(SensitivityReportTest, PageIsWellFormedWithABarOrCellForEveryValue) {
  ReportProblem p = diagonal_problem();
  p.input().parameters[0].name = "K<&>'\"";
  write_sensitivity_report(p.input(), "run1");
  EXPECT_EQ(page_counts("run1.report.html"),
            "css-bars=2 dss-cells=6 pcc-cells=4 quality=2 sv-bars=2\n");
  const std::string page = read_file("run1.report.html");
  EXPECT_NE(page.find("K&lt;&amp;&gt;&#39;&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("href"), std::string::npos);  // nothing fetched
  EXPECT_EQ(page.find("src="), std::string::npos);
}

TEST_F(SensitivityReportTest, CorrelatedPairsAboveTheLimitAreListed) {
  // Columns (1, 1, 1) and (1, 1, 1.1): nearly parallel, resolvable.
  ReportProblem p({{1.0, 1.0, 1.0}, {1.0, 1.0, 1.1}, {1.0, -1.0, 0.0}}, {1.0, 1.0, 1.0},
                  {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  write_sensitivity_report(p.input(), "run1");
  EXPECT_EQ(page_counts("run1.report.html"),
            "correlated-pairs=1 css-bars=3 dss-cells=9 pcc-cells=9 quality=3 sv-bars=3\n");
}

TEST_F(SensitivityReportTest, SingularProblemNamesTheCombinationAndHasNoCorrelations) {
  ReportProblem p({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {1.0, 0.0, 0.0}}, {1.0, 3.0, 1.0},
                  {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  testing::write_file("run1.pcc.csv", "from an earlier write\n");
  write_sensitivity_report(p.input(), "run1");

  EXPECT_FALSE(file_exists("run1.pcc.csv"));
  EXPECT_TRUE(file_exists("run1.css.csv"));
  EXPECT_TRUE(file_exists("run1.dss.csv"));
  EXPECT_EQ(page_counts("run1.report.html"),
            "css-bars=3 dss-cells=9 quality=3 sv-bars=3 unresolvable=1\n");
  // The null vector (3, -1, 0) / sqrt(10).
  const std::string page = read_file("run1.report.html");
  EXPECT_NE(page.find("<td class=\"name\">0.9487 P1 \u2212 0.3162 P2</td>"), std::string::npos);
}

TEST_F(SensitivityReportTest, ManyObservationsAreShownByGroup) {
  const int n = kLargestHeatMapRows + 1;
  std::vector<std::string> groups;
  std::vector<double> a, b;
  for (int i = 0; i < n; ++i) {
    groups.push_back(i % 3 == 0 ? "HEADS" : i % 3 == 1 ? "FLOWS" : "CONC");
    a.push_back(1.0 + i);
    b.push_back(i % 2 == 0 ? 1.0 : -1.0);
  }
  ReportProblem p({a, b}, {1.0, 1.0}, groups);
  p.variances(std::vector<double>(n, 1.0));
  write_sensitivity_report(p.input(), "run1");
  EXPECT_EQ(page_counts("run1.report.html"),
            "css-bars=2 dss-cells=6 pcc-cells=4 quality=2 sv-bars=2\n");
  EXPECT_NE(read_file("run1.report.html").find("HEADS (667)"), std::string::npos);
  EXPECT_EQ(read_lines("run1.dss.csv").size(), static_cast<std::size_t>(n) + 1);
}

TEST_F(SensitivityReportTest, NothingIsWrittenWithoutParametersOrObservations) {
  ReportProblem none({}, {}, {"G"});
  none.variances({1.0});
  write_sensitivity_report(none.input(), "run1");
  EXPECT_FALSE(file_exists("run1.css.csv"));
  EXPECT_FALSE(file_exists("run1.report.html"));
}

TEST_F(SensitivityReportTest, AFileThatCannotBeWrittenStopsTheRunNamingIt) {
  ReportProblem p = diagonal_problem();
  const std::string console =
      testing::console_of_stop([&] { write_sensitivity_report(p.input(), "missing/run1"); });
  EXPECT_NE(console.find("Error opening file: \"missing/run1.css.csv\""), std::string::npos);
  unit_close(IOUT);
  EXPECT_NE(read_file("out.txt").find("Error opening file: \"missing/run1.css.csv\""),
            std::string::npos);
}

}  // namespace
}  // namespace kalvorin
