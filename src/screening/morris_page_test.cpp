/*
 * Builds a small effect table by hand and searches the returned markup for strings, so the section
 * is tested with no model run and no report file. The insertion is tested on real files: a page is
 * written, the section is added, and the file is read back and compared whole. That comparison
 * also shows that a refused page keeps its content.
 */
#include "screening/morris_page.h"

#include <gtest/gtest.h>

#include "report/report_html.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Three parameters whose objective effects are 1 and 3 (a), 4 and 4 (b), 0
// and 0 (c): mu* 2, 4, 0; sigma sqrt(2), 0, 0.
EffectTable three_parameters() {
  // Three parameters and one output; each add below gives one parameter one more effect. With a
  // start value of 0 and a step of 1.0 the effect equals the value after the step.
  EffectTable t(3, 1);
  const double zero[] = {0.0};
  const double effects[3][2] = {{1.0, 3.0}, {4.0, 4.0}, {0.0, 0.0}};
  for (int k = 0; k < 3; ++k)
    for (double e : effects[k]) {
      const double after[] = {e};
      t.add(k, zero, after, 1.0);
    }
  return t;
}

TEST(MorrisPage, PlaneHasOnePointPerParameterAndTheTableRanksByMuStar) {
  const ScreenedNames names{{"a", "b<1>", "c"}, {"g", "g", "h"}};
  const std::string section = morris_page_section(names, three_parameters(), {10, 4, 7});
  EXPECT_EQ(section.rfind("<h2>", 0), 0u);
  EXPECT_NE(section.find("10 random one-at-a-time trajectories on 4 levels"), std::string::npos);
  const std::size_t points = section.find("<g id=\"morris-points\">");
  ASSERT_NE(points, std::string::npos);
  // Cut to the points group, since the same names stand again in the ranking table.
  const std::string plane = section.substr(points, section.find("</g>", points) - points);
  EXPECT_EQ(count(plane, "<circle"), 3u);
  EXPECT_NE(plane.find(">b&lt;1&gt;</text>"), std::string::npos) << plane;  // names escaped
  // Ranked: b (4), a (2), c (0).
  const std::size_t table = section.find("<table id=\"morris-ranking\">");
  ASSERT_NE(table, std::string::npos);
  // The searches start at the table because the plane's labels come earlier and would match first.
  const std::size_t b = section.find(">b&lt;1&gt;<", table), a = section.find(">a<", table),
                    c = section.find(">c<", table);
  EXPECT_LT(b, a);
  EXPECT_LT(a, c);
  // The effects 1 and 3 have mean 2, so sigma is sqrt((1 + 1) / (2 - 1)) = 1.414.
  EXPECT_NE(section.find("<td>1.414</td>"), std::string::npos);  // sigma of a
}

TEST(MorrisPage, SectionGoesAtTheEndOfTheReportPageOnly) {
  TempDir dir;
  testing::TestContext t;
  const std::string page = "<html><body><h1>Report</h1>\n" + std::string(kReportPageEnd);
  write_file("run.report.html", page);
  ASSERT_TRUE(add_page_section(t.ctx, "run.report.html", "<h2>More</h2>\n"));
  EXPECT_EQ(read_file("run.report.html"),
            "<html><body><h1>Report</h1>\n<h2>More</h2>\n" + std::string(kReportPageEnd));

  // Anything else is left as it is.
  write_file("other.html", "<html>cut off");
  EXPECT_FALSE(add_page_section(t.ctx, "other.html", "<h2>More</h2>\n"));
  EXPECT_EQ(read_file("other.html"), "<html>cut off");
  EXPECT_FALSE(add_page_section(t.ctx, "missing.html", "<h2>More</h2>\n"));
}

}  // namespace
}  // namespace kalvorin
