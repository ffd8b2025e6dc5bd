// The report's files: CSV contents, the page parsed as XML, and the cases
// that leave a file out or stop.
#include "report/sensitivity_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "base/run_settings.h"
#include "input/number_format.h"
#include "platform/units.h"
#include "report/report_ahead.h"
#include "report/report_charts.h"
#include "report_fixture.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::diagonal_problem;
using testing::read_file;
using testing::read_lines;
using testing::ReportProblem;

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

// Shared ground of the tests: a directory, a context whose output unit is open, and a count of
// what the page draws. Members are destroyed in reverse order of declaration, which the order
// below relies on.
class SensitivityReportTest : public ::testing::Test {
 protected:
  // A stop writes its message to IOUT as well as to the console; the last test reads it back from
  // out.txt.
  void SetUp() override {
    ctx.units.open(IOUT, "out.txt", FileStatus::kReplace, FileAction::kWrite);
  }

  // The parsed counts of the page, or the parser's complaint.
  std::string page_counts(const std::string& page) {
    // The script goes through the shell with the page's name in single quotes, so a name holding a
    // single quote would break the command.
    testing::write_file("count.py", kCountScript);
    const testing::ProcessResult r = testing::run_process("python3 count.py '" + page + "'");
    // An EXPECT, because a fatal assertion cannot be used in a function that returns a value. On
    // failure the parser's output is returned, so the caller's comparison shows it too.
    EXPECT_EQ(r.exit_status, 0) << r.output;
    return r.output;
  }

  testing::TempDir dir_;
  // After the directory, so that its units are closed before it goes.
  testing::TestContext context_;
  // Bound to a member of context_, so it has to be declared after it.
  RunContext& ctx = context_.ctx;
};

// Fields of a CSV line without quotes.
constexpr auto fields = testing::csv_fields;

// Reads a real number from a CSV field and insists on a decimal point: a whole value has to appear
// as "2.0", not "2". Text without a number would read as 0, which the callers' comparisons have to
// catch.
double number(const std::string& text) {
  EXPECT_NE(text.find('.'), std::string::npos) << text;
  return std::strtod(text.c_str(), nullptr);
}

// The problem is the one worked by hand in the analysis tests: values 2 and -0.5, sensitivities
// (1, 0, -2) and (0, 3, 1), square-root weights 0.5, 1 and 2.
TEST_F(SensitivityReportTest, CsvFilesHoldTheNumbersInRoundTripForm) {
  ReportProblem p = diagonal_problem();
  // The comma forces the field into quotes, and the quotes inside it are doubled.
  p.input().parameters[1].group = "A,\"B\"";
  // The blanks around the root must not reach the file names read below.
  write_sensitivity_report(ctx, p.input(), "  run1 ");

  const std::vector<std::string> css = read_lines("run1.css.csv");
  ASSERT_EQ(css.size(), 3u);
  EXPECT_EQ(css[0], "parameter,group,value,scale,css,css_ratio,identifiability,zero_sensitivities");
  EXPECT_TRUE(css[1].starts_with("P1,PG,2.0,2.0,")) << css[1];
  std::vector<std::string> row = fields(css[1]);
  ASSERT_EQ(row.size(), 8u);
  // The scaled column is (1, 0, -8), so css = sqrt((1 + 64) / 3).
  EXPECT_DOUBLE_EQ(number(row[4]), std::sqrt(65.0 / 3.0));
  EXPECT_EQ(row[5], "1.0");
  EXPECT_NEAR(number(row[6]), 1.0, 1e-14);
  EXPECT_EQ(row[7], "1");
  // The field splitter knows nothing of quotes, so the quoted group is matched as a prefix and cut
  // off. Six of the eight fields remain, and row[0] is then the value.
  const std::string quoted_group = "P2,\"A,\"\"B\"\"\",";
  ASSERT_TRUE(css[2].starts_with(quoted_group)) << css[2];
  row = fields(css[2].substr(quoted_group.size()));
  ASSERT_EQ(row.size(), 6u);
  // The value keeps its sign, while the scale is its magnitude.
  EXPECT_EQ(row[0], "-0.5");
  EXPECT_EQ(row[1], "0.5");
  EXPECT_DOUBLE_EQ(number(row[2]), std::sqrt(3.25 / 3.0));
  // The ratio to the largest css: sqrt(3.25 / 65) = sqrt(0.05).
  EXPECT_DOUBLE_EQ(number(row[3]), std::sqrt(0.05));

  // Compared as whole text, which works because each product is exact in binary: O3 with P1 is -2
  // * 2 (scale) * 2 (weight) = -8.
  EXPECT_EQ(read_file("run1.dss.csv"),
            "observation,group,P1,P2\nO1,G1,1.0,0.0\nO2,G1,0.0,1.5\nO3,G2,-8.0,1.0\n");

  const std::vector<std::string> pcc = read_lines("run1.pcc.csv");
  ASSERT_EQ(pcc.size(), 3u);
  EXPECT_EQ(pcc[0], "parameter,P1,P2");
  EXPECT_EQ(pcc[1].substr(0, 7), "P1,1.0,");
  // The normal matrix is [[65, -8], [-8, 3.25]]; inverting it turns the sign of the off-diagonal,
  // so the correlation is positive, about 0.55.
  EXPECT_NEAR(number(fields(pcc[1])[2]), 8.0 / std::sqrt(3.25 * 65.0), 1e-14);
  // The diagonal has to be exactly 1, not a quotient that rounding left beside it.
  EXPECT_EQ(pcc[2].substr(pcc[2].size() - 4), ",1.0");
}

// Parsing the page as XML makes one unescaped character or unclosed tag fail the test, and the
// counts then show that no bar, cell or row was dropped.
TEST_F(SensitivityReportTest, PageIsWellFormedWithABarOrCellForEveryValue) {
  ReportProblem p = diagonal_problem();
  // Holds the five characters that XML reserves; the name appears in the page's text, where each
  // has to be escaped.
  p.input().parameters[0].name = "K<&>'\"";
  write_sensitivity_report(ctx, p.input(), "run1");
  // Two parameters, three observations and two groups: 3 x 2 = 6 sensitivity cells, 2 x 2 = 4
  // correlation cells, one leverage and one Cook's distance for each observation, one phi bar for
  // each group. Table counts leave out the header row.
  EXPECT_EQ(page_counts("run1.report.html"),
            "cooks=3 css-bars=2 dss-cells=6 leverage=3 pcc-cells=4 phi-bars=2 quality=2 sv-bars=2\n");
  const std::string page = read_file("run1.report.html");
  EXPECT_NE(page.find("K&lt;&amp;&gt;&#39;&quot;"), std::string::npos);
  // One line between the groups G1 (O1, O2) and G2 (O3), and their labels.
  auto count = [&](std::string_view text) {
    // Counts occurrences by searching on from one past each hit.
    std::size_t n = 0;
    for (std::size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++n;
    return n;
  };
  // Two groups in a row have one boundary, so a second line would mean that one was drawn at an
  // edge or inside a group.
  EXPECT_EQ(count("class=\"separator\""), 1u);
  EXPECT_NE(page.find("class=\"band\">G1</text>"), std::string::npos);
  EXPECT_NE(page.find("class=\"band\">G2</text>"), std::string::npos);
  // The tooltip carries the scaled value of its cell: 1 * 0.5 * 2 = 1.
  EXPECT_NE(page.find("<title>O3 / P2: 1</title>"), std::string::npos);
  // The page has to work as a single file opened from disk, without scripts or anything to load.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("href"), std::string::npos);  // nothing fetched
  EXPECT_EQ(page.find("src="), std::string::npos);
}

TEST_F(SensitivityReportTest, CorrelatedPairsAboveTheLimitAreListed) {
  // Columns (1, 1, 1) and (1, 1, 1.1): nearly parallel, resolvable.
  ReportProblem p({{1.0, 1.0, 1.0}, {1.0, 1.0, 1.1}, {1.0, -1.0, 0.0}}, {1.0, 1.0, 1.0},
                  {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  write_sensitivity_report(ctx, p.input(), "run1");
  // There is no "cooks" entry: a Cook's distance divides by the residual variance, which is phi
  // over observations minus parameters, here 3 - 3 = 0. The leverages need no such division and
  // stay.
  EXPECT_EQ(page_counts("run1.report.html"),
            "correlated-pairs=1 css-bars=3 dss-cells=9 leverage=3 pcc-cells=9 phi-bars=1 quality=3 sv-bars=3\n");
  // As many observations as parameters: leverages, but no Cook's distances.
  EXPECT_NE(read_file("run1.report.html")
                .find("Cook&#39;s distances are not computed: there are no more observations "
                      "than adjustable parameters."),
            std::string::npos);
}

// The first two parameters have equal sensitivities and values 1 and 3, so their scaled columns
// are x and 3x and one combination of them cannot be resolved.
TEST_F(SensitivityReportTest, SingularProblemNamesTheCombinationAndHasNoCorrelations) {
  ReportProblem p({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {1.0, 0.0, 0.0}}, {1.0, 3.0, 1.0},
                  {"G", "G", "G"});
  p.variances({1.0, 1.0, 1.0});
  // A correlation file left over from before, which the write has to remove rather than leave
  // beside results it does not belong to.
  testing::write_file("run1.pcc.csv", "from an earlier write\n");
  write_sensitivity_report(ctx, p.input(), "run1");

  // Only the correlation file goes away; the sensitivities themselves are still reported.
  EXPECT_FALSE(file_exists("run1.pcc.csv"));
  EXPECT_TRUE(file_exists("run1.css.csv"));
  EXPECT_TRUE(file_exists("run1.dss.csv"));
  // Charts that need the inverse of the normal matrix (correlations, leverages, Cook's distances)
  // are gone, and a table with the one unresolvable combination appears.
  EXPECT_EQ(page_counts("run1.report.html"),
            "css-bars=3 dss-cells=9 phi-bars=1 quality=3 sv-bars=3 unresolvable=1\n");
  // The null vector (3, -1, 0) / sqrt(10).
  const std::string page = read_file("run1.report.html");
  // 3 / sqrt(10) = 0.9487 and 1 / sqrt(10) = 0.3162. P3 has a zero component and is left out of
  // the text; the sign between the terms is the typographic minus, not a hyphen.
  EXPECT_NE(page.find("<td class=\"name\">0.9487 P1 \u2212 0.3162 P2</td>"), std::string::npos);
  EXPECT_NE(page.find("Leverages and Cook&#39;s distances are not computed: the weighted "
                      "sensitivity matrix is singular"),
            std::string::npos);
}

// An independent computation of the CSV files, from the sensitivities and
// the variances: square-root weights in closed form (2 x 2 blocks), the
// normal matrix inverted by Gauss-Jordan elimination.
const char* const kOracleScript = R"(import csv, math, sys
lines = open("problem.txt").read().split("\n")
nadj, ndep = map(int, lines[0].split())
pars = [l.split() for l in lines[1:1 + nadj]]
x = [list(map(float, lines[1 + nadj + k].split())) for k in range(nadj)]
blocks = [list(map(float, l.split())) for l in lines[1 + 2 * nadj:] if l.strip()]
w = [[0.0] * ndep for _ in range(ndep)]
at = 0
for b in blocks:
    if len(b) == 1:
        w[at][at] = 1 / math.sqrt(b[0]); at += 1
    else:
        a, c, d = b
        s = math.sqrt(a * d - c * c); t = math.sqrt(a + d + 2 * s)
        r = [[(a + s) / t, c / t], [c / t, (d + s) / t]]
        det = r[0][0] * r[1][1] - r[0][1] * r[1][0]
        inv = [[r[1][1] / det, -r[0][1] / det], [-r[1][0] / det, r[0][0] / det]]
        for i in range(2):
            for j in range(2): w[at + i][at + j] = inv[i][j]
        at += 2
scale = []
for name, value, bscal, ln in pars:
    v, b = abs(float(value)), float(bscal)
    scale.append(b if int(ln) < 1 and b > v else v)
dss = [[sum(w[i][m] * x[k][m] for m in range(ndep)) * scale[k] for k in range(nadj)] for i in range(ndep)]
css = [math.sqrt(sum(dss[i][k] ** 2 for i in range(ndep)) / ndep) for k in range(nadj)]
def normal_inverse(m):
    n = [[sum(m[i][j] * m[i][k] for i in range(ndep)) for k in range(nadj)] + [1.0 if j == k else 0.0 for k in range(nadj)] for j in range(nadj)]
    for col in range(nadj):
        piv = max(range(col, nadj), key=lambda r: abs(n[r][col])); n[col], n[piv] = n[piv], n[col]
        p = n[col][col]; n[col] = [v / p for v in n[col]]
        for r in range(nadj):
            if r != col:
                f = n[r][col]; n[r] = [a - f * b for a, b in zip(n[r], n[col])]
    return [row[nadj:] for row in n]
inv = normal_inverse(dss)
pcc = [[inv[j][k] / math.sqrt(inv[j][j] * inv[k][k]) for k in range(nadj)] for j in range(nadj)]
bad = []
def check(what, got, want):
    if abs(got - want) > 1e-9 * max(1.0, abs(want)): bad.append("%s %r %r" % (what, got, want))
rows = list(csv.reader(open("run1.css.csv")))[1:]
for k, r in enumerate(rows):
    check("scale " + r[0], float(r[3]), scale[k]); check("css " + r[0], float(r[4]), css[k])
    check("ratio " + r[0], float(r[5]), css[k] / max(css))
for i, r in enumerate(list(csv.reader(open("run1.dss.csv")))[1:]):
    for k in range(nadj): check("dss %d %d" % (i, k), float(r[2 + k]), dss[i][k])
for j, r in enumerate(list(csv.reader(open("run1.pcc.csv")))[1:]):
    for k in range(nadj): check("pcc %d %d" % (j, k), float(r[1 + k]), pcc[j][k])
# Residuals, leverages, Cook's distances and group shares from the unscaled
# weighted sensitivities A and the full hat matrix.
vals = [l.split() for l in open("values.txt").read().split("\n") if l.strip()]
group = [v[0] for v in vals]
obs = [float(v[1]) for v in vals]; sim = [float(v[2]) for v in vals]
e = [o - m for o, m in zip(obs, sim)]
r = [sum(w[i][m] * e[m] for m in range(ndep)) for i in range(ndep)]
a = [[sum(w[i][m] * x[k][m] for m in range(ndep)) for k in range(nadj)] for i in range(ndep)]
g = normal_inverse(a)
h = [sum(a[i][j] * g[j][k] * a[i][k] for j in range(nadj) for k in range(nadj)) for i in range(ndep)]
phi = sum(v * v for v in r); s2 = phi / (ndep - nadj)
cooks = [r[i] ** 2 * h[i] / (nadj * s2 * (1 - h[i]) ** 2) for i in range(ndep)]
check("leverage sum", sum(h), nadj)
rows = list(csv.reader(open("run1.residuals.csv")))
if rows[0] != "observation,group,observed,simulated,residual,weighted_residual,leverage,cooks_d".split(","): bad.append("header %r" % rows[0])
for i, row in enumerate(rows[1:]):
    if row[1] != group[i]: bad.append("group %d" % i)
    for col, want in zip(row[2:], [obs[i], sim[i], e[i], r[i], h[i], cooks[i]]):
        check("residuals %d" % i, float(col), want)
names = list(dict.fromkeys(group))
rows = list(csv.reader(open("run1.groups.csv")))
if [row[0] for row in rows[1:]] != names: bad.append("groups %r" % rows)
for row in rows[1:]:
    members = [i for i in range(ndep) if group[i] == row[0]]
    if int(row[1]) != len(members): bad.append("count " + row[0])
    part = sum(r[i] ** 2 for i in members)
    check("phi " + row[0], float(row[2]), part); check("share " + row[0], float(row[3]), part / phi)
    for k in range(nadj):
        info = sum(a[i][k] ** 2 for i in members) / sum(a[i][k] ** 2 for i in range(ndep))
        check("information %s %d" % (row[0], k), float(row[4 + k]), info)
print("\n".join(bad) if bad else "ok")
)";

// Writes the same problem twice, as the report's input and as plain text for the script, which
// recomputes the numbers by other methods and compares them with the CSV files. A change to the
// problem has to be made in both forms.
TEST_F(SensitivityReportTest, CsvFilesEqualAnIndependentComputation) {
  constexpr int kParameters = 4;
  constexpr int kObservations = 12;
  std::vector<std::vector<double>> rows(kParameters);
  // The frequency grows with k (0.7, 0.8, 0.9, 1.0), so no column is a multiple of another and the
  // normal matrix can be inverted.
  for (int k = 0; k < kParameters; ++k) {
    for (int i = 0; i < kObservations; ++i)
      rows[k].push_back(std::sin(1.0 + k * 2.3 + i * (0.7 + 0.1 * k)));
  }
  // Groups interleaved, a correlated pair split between two of them.
  std::vector<std::string> groups;
  // FLOWS gets indices 0, 3, 6 and 9, HEADS the others below 9, CONC 10 and 11. The correlated
  // pair 8 and 9 therefore spans HEADS and FLOWS. The script also expects the groups in order of
  // first appearance: FLOWS, HEADS, CONC.
  for (int i = 0; i < kObservations; ++i) groups.push_back(i % 3 == 0 ? "FLOWS" : i < 9 ? "HEADS" : "CONC");
  ReportProblem p(rows, {3.0, -0.02, 0.5, 12.0}, groups);
  std::string values;
  // One line of values.txt for each observation: group, observed, simulated. The script splits at
  // blanks, so a group name must not contain one.
  for (int i = 0; i < kObservations; ++i) {
    ReportObservation& o = p.input().observations[i];
    o.observed = 10.0 + std::cos(i * 1.3);
    o.simulated = 10.0 + 0.4 * std::sin(i * 0.9);
    std::string text = o.group + " ";
    // std::to_string would keep six decimals only, and the script compares to 1e-9.
    append_shortest(text, o.observed);
    text += " ";
    append_shortest(text, o.simulated);
    values += text + "\n";
  }
  testing::write_file("values.txt", values);
  p.input().parameters[1].bscal = 0.1;  // replaces |value| 0.02
  p.input().parameters[2].bscal = 7.0;
  p.input().parameters[2].ln = 1;  // keeps |value|
  // Observations 9-10 and 11-12 correlated in pairs; variances 0.5 + i / 10 before them.
  std::vector<double> vc(kObservations * kObservations, 0.0);
  // The text form of the covariance: a line with one number is an independent variance, a line
  // with three is a 2 x 2 block as variance, covariance, variance. The script tells them apart by
  // length and places them in observation order.
  std::string blocks;
  for (int i = 0; i < 8; ++i) {
    vc[i * kObservations + i] = 0.5 + i / 10.0;
    blocks += std::to_string(0.5 + i / 10.0) + "\n";
  }
  // Each block has to be positive definite to have an inverse square root: 2 * 1 - 0.8^2 = 1.36
  // and 0.3 * 0.9 - 0.2^2 = 0.23. The second has a negative covariance, so both signs are covered.
  for (const auto& [first, a, c, d] :
       {std::tuple{8, 2.0, 0.8, 1.0}, std::tuple{10, 0.3, -0.2, 0.9}}) {
    vc[first * kObservations + first] = a;
    // The covariance is stored in both halves, as the matrix has to be symmetric.
    vc[first * kObservations + first + 1] = c;
    vc[(first + 1) * kObservations + first] = c;
    vc[(first + 1) * kObservations + first + 1] = d;
    blocks += std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
  }
  p.covariance(kObservations, vc);
  write_sensitivity_report(ctx, p.input(), "run1");

  // The script finds the parts of problem.txt by line number: the two counts, one line for each
  // parameter, one row of sensitivities for each parameter, then the covariance blocks to the end.
  std::string problem = std::to_string(kParameters) + " " + std::to_string(kObservations) + "\n";
  for (const ReportParameter& par : p.input().parameters) {
    problem += par.name + " " + std::to_string(par.value) + " " + std::to_string(par.bscal) + " " +
               std::to_string(par.ln) + "\n";
  }
  for (const auto& row : rows) {
    for (double v : row) {
      std::string text;
      append_shortest(text, v);
      problem += text + " ";
    }
    problem += "\n";
  }
  testing::write_file("problem.txt", problem + blocks);
  testing::write_file("oracle.py", kOracleScript);
  const testing::ProcessResult r = testing::run_process("python3 oracle.py");
  // Mismatches do not change the exit status, which is nonzero only if the script itself breaks;
  // they are printed instead of "ok", so the next comparison shows what differed.
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "ok\n");
}

TEST_F(SensitivityReportTest, ManyObservationsAreShownByGroup) {
  // One more than the largest number of rows drawn singly, the smallest problem that is shown by
  // group.
  const int n = kLargestHeatMapRows + 1;
  std::vector<std::string> groups;
  std::vector<double> a, b;
  for (int i = 0; i < n; ++i) {
    groups.push_back(i % 3 == 0 ? "HEADS" : i % 3 == 1 ? "FLOWS" : "CONC");
    a.push_back(1.0 + i);
    // The alternating sign keeps this column from being parallel to the growing one, so the
    // problem stays regular and has correlations.
    b.push_back(i % 2 == 0 ? 1.0 : -1.0);
  }
  ReportProblem p({a, b}, {1.0, 1.0}, groups);
  p.variances(std::vector<double>(n, 1.0));
  write_sensitivity_report(ctx, p.input(), "run1");
  // The heat map has 3 groups x 2 parameters = 6 cells, and the leverage and Cook's charts stop at
  // 20 bars instead of drawing one for each observation.
  EXPECT_EQ(page_counts("run1.report.html"),
            "cooks=20 css-bars=2 dss-cells=6 leverage=20 pcc-cells=4 phi-bars=3 quality=2 sv-bars=2\n");
  // The label carries the group's size: HEADS takes every third observation from the first, n / 3
  // rounded up. The 667 is tied to kLargestHeatMapRows and has to follow if that changes.
  EXPECT_NE(read_file("run1.report.html").find("HEADS (667)"), std::string::npos);
  // Grouping affects the page alone; the CSV file still has a row for each observation, plus its
  // header.
  EXPECT_EQ(read_lines("run1.dss.csv").size(), static_cast<std::size_t>(n) + 1);
}

// The report prepared on its own thread while other files are written gives
// the files of the report made in turn (whose contents the tests above
// check): a regular problem, a singular one (no correlation file, an old one
// deleted), one shown by group, and the problem of 140 parameters whose
// decomposition runs on a team. An input that does not fit stops through
// the caller's context as it does without the thread.
TEST_F(SensitivityReportTest, TheReportMadeAheadIsTheReportMadeInTurn) {
  std::vector<std::string> many_groups;
  std::vector<double> a, b;
  // Runs to the limit inclusive, so there is one observation too many for single rows.
  for (int i = 0; i <= kLargestHeatMapRows; ++i) {
    many_groups.push_back(i % 3 == 0 ? "HEADS" : "FLOWS");
    a.push_back(1.0 + i);
    b.push_back(i % 2 == 0 ? 1.0 : -std::sqrt(i + 1.0));
  }
  std::vector<std::vector<double>> wide_rows(140);
  for (std::size_t k = 0; k < wide_rows.size(); ++k) {
    for (int i = 0; i < 300; ++i) wide_rows[k].push_back(std::sin(0.3 + 1.7 * k + 0.11 * i * k));
  }
  std::vector<ReportProblem> problems = {
      diagonal_problem(),
      ReportProblem({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {1.0, 0.0, 0.0}}, {1.0, 3.0, 1.0},
                    {"G", "G", "G"}),
      ReportProblem({a, b}, {1.0, 1.0}, many_groups),
      ReportProblem(wide_rows, std::vector<double>(140, 1.5), std::vector<std::string>(300, "G")),
  };
  problems[1].variances({1.0, 1.0, 1.0});
  problems[2].variances(std::vector<double>(a.size(), 1.0));
  problems[3].variances(std::vector<double>(300, 2.0));
  // The suffixes of all the names in report_file_names. A new output file has to be added here
  // too, or the comparison passes it by.
  const std::vector<std::string> extensions = {
      ".css.csv",    ".dss.csv",           ".pcc.csv", ".report.html", ".residuals.csv",
      ".groups.csv", ".sensitivities.csv", ".jcb",     ".summary.json"};
  for (std::size_t n = 0; n < problems.size(); ++n) {
    SCOPED_TRACE(n);
    // Lies in the way of the second write only: a regular problem has to replace it, the singular
    // one has to delete it.
    testing::write_file("rootB.pcc.csv", "from an earlier write\n");
    // Made once: the thread ahead reads it while the report is written.
    const SensitivityReportInput& input = problems[n].input();
    write_sensitivity_report(ctx, input, "rootA");
    {
      // The root is padded in both calls, so the two paths also have to agree on trimming. The
      // enclosing block ends the life of the object before the files are compared.
      ReportAhead ahead(ctx.env(), input, " rootB ");
      write_sensitivity_report(ctx, input, " rootB ", &ahead);
    }
    for (const std::string& extension : extensions) {
      SCOPED_TRACE(extension);
      // For the singular problem this shows that the old correlation file is gone, as rootA has
      // none.
      ASSERT_EQ(file_exists("rootB" + extension), file_exists("rootA" + extension));
      if (!file_exists("rootA" + extension)) continue;
      // The expected text is the file made in turn with rootA renamed to rootB. Each replacement
      // removes one match, so the search below comes to an end.
      std::string turn = read_file("rootA" + extension);
      // The page's title names its root.
      for (std::size_t at; (at = turn.find("rootA")) != std::string::npos;) turn[at + 4] = 'B';
      EXPECT_EQ(read_file("rootB" + extension), turn);
    }
    // The next problem's rootA again starts without an old correlation file, while rootB gets one.
    std::remove("rootA.pcc.csv");
  }

  // Two parameters and three observations need 6 sensitivities; dropping the last leaves 5.
  ReportProblem misfit = diagonal_problem();
  misfit.flat.pop_back();
  const SensitivityReportInput& misfit_input = misfit.input();
  // Constructed outside the function that catches the stop, so preparing the misfit must not stop
  // the run by itself; the stop has to come from the write.
  ReportAhead ahead(ctx.env(), misfit_input, "run1");
  const std::string console = testing::console_of_stop(
      [&] { write_sensitivity_report(ctx, misfit_input, "run1", &ahead); });
  EXPECT_NE(console.find("PROGRAMMING ERROR CALLING SUBROUTINE analyse_sensitivities"),
            std::string::npos)
      << console;
  // The stop comes before the first file is written.
  EXPECT_FALSE(file_exists("run1.css.csv"));
}

// Enough observations for the per-observation files to be formatted on
// threads: every row in its place, with the values the test composes.
TEST_F(SensitivityReportTest, RowsFormattedOnThreadsStayInObservationOrder) {
  constexpr int kObservations = 5000;
  std::vector<double> a, b;
  std::vector<std::string> groups;
  for (int i = 0; i < kObservations; ++i) {
    // Runs through 1 to 17 while the other column depends on parity and index, so a row that lands
    // in the wrong place generally shows different numbers.
    a.push_back(1.0 + i % 17);
    b.push_back(i % 2 == 0 ? 0.5 : -0.25 * i);
    groups.push_back(i % 3 == 0 ? "HEADS" : "FLOWS");
  }
  ReportProblem p({a, b}, {1.0, 2.0}, groups);
  p.variances(std::vector<double>(kObservations, 4.0));  // square-root weight 0.5
  // Multiples of 0.125 are exact in binary, so the expected text does not hang on rounding. For i
  // = 40 the row has observed 5, simulated 3, residual 2 and weighted residual 0.5 * 2 = 1.
  for (int i = 0; i < kObservations; ++i) {
    p.input().observations[i].observed = 0.125 * i;
    p.input().observations[i].simulated = 3.0;
  }
  write_sensitivity_report(ctx, p.input(), "run1");
  const std::vector<std::string> residuals = read_lines("run1.residuals.csv");
  const std::vector<std::string> sensitivities = read_lines("run1.sensitivities.csv");
  // Fatal, since the loop below indexes one line for each observation after the header.
  ASSERT_EQ(residuals.size(), kObservations + 1u);
  ASSERT_EQ(sensitivities.size(), kObservations + 1u);
  for (int i = 0; i < kObservations; ++i) {
    const std::string name = "O" + std::to_string(i + 1) + "," + groups[i] + ",";
    std::string expected = name;
    append_shortest(expected, 0.125 * i);
    for (double v : {3.0, 0.125 * i - 3.0, 0.5 * (0.125 * i - 3.0)}) {
      expected += ",";
      append_shortest(expected, v);
    }
    // Leverage and Cook's distance follow and are not compared here. The added comma keeps an
    // expected "1.0" from matching the start of a longer number such as "1.05".
    ASSERT_TRUE(residuals[i + 1].starts_with(expected + ",")) << residuals[i + 1];
    expected = name;
    append_shortest(expected, a[i]);
    expected += ",";
    append_shortest(expected, b[i]);
    // This file holds the raw sensitivities: neither the value 2 of the second parameter nor the
    // weight 0.5 enters, and the whole line has to agree.
    ASSERT_EQ(sensitivities[i + 1], expected);
  }
}

// Runs the case of an observation without an adjustable parameter. The first and the last file
// written stand for the rest.
TEST_F(SensitivityReportTest, NothingIsWrittenWithoutParametersOrObservations) {
  ReportProblem none({}, {}, {"G"});
  none.variances({1.0});
  write_sensitivity_report(ctx, none.input(), "run1");
  EXPECT_FALSE(file_exists("run1.css.csv"));
  EXPECT_FALSE(file_exists("run1.report.html"));
}

// The directory does not exist, so opening the first file fails; that is the css file, hence the
// name in the message.
TEST_F(SensitivityReportTest, AFileThatCannotBeWrittenStopsTheRunNamingIt) {
  ReportProblem p = diagonal_problem();
  const std::string console =
      testing::console_of_stop([&] { write_sensitivity_report(ctx, p.input(), "missing/run1"); });
  EXPECT_NE(console.find("Error opening file: \"missing/run1.css.csv\""), std::string::npos);
  // Closed before reading, so the message is in the file even if the unit had buffered it.
  ctx.units.close(IOUT);
  EXPECT_NE(read_file("out.txt").find("Error opening file: \"missing/run1.css.csv\""),
            std::string::npos);
}

}  // namespace
}  // namespace kalvorin
