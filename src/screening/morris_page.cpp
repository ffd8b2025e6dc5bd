// The screening's section of the report page, inline SVG and a table.
#include "screening/morris_page.h"

#include <algorithm>
#include <cmath>

#include "base/run_context.h"
#include "base/text_util.h"
#include "platform/units.h"
#include "report/report_file.h"
#include "report/report_html.h"
#include "report/svg_text.h"

namespace kalvorin {
namespace {

// The plane's size and the margins for the axis labels, in pixels.
constexpr double kWidth = 640.0, kHeight = 420.0;
// What is left for the plot is 540 by 350 pixels: 640 - 70 - 30 and 420 - 20 - 50.
constexpr double kLeft = 70.0, kRight = 30.0, kTop = 20.0, kBottom = 50.0;

std::string display(double value) {
  std::string text;
  append_display_number(text, value);
  return text;
}

// The text goes through the XML writer, but the tag and attributes are appended as they are.
// Attributes must therefore be finished markup that begins with a blank.
void append_tagged(std::string& out, std::string_view tag, std::string_view text,
                   std::string_view attributes = {}) {
  out.append("<").append(tag).append(attributes).append(">");
  append_xml_text(out, text);
  out.append("</").append(tag).append(">");
}

// A label of the plane at (X, Y).
void append_label(std::string& out, double x, double y, std::string_view anchor,
                  std::string_view text) {
  out.append("<text");
  append_attributes(out, {{"x", x}, {"y", y}});
  out.append(" text-anchor=\"").append(anchor).append("\">");
  append_xml_text(out, text);
  out.append("</text>\n");
}

// A tidy upper end for an axis from 0 that shows LARGEST: 1, 2 or 5 times a
// power of ten.
double axis_end(double largest) {
  // With nothing positive to show, an end of 1 keeps the logarithm defined and the later division
  // by the end away from 0.
  if (!(largest > 0.0) || !std::isfinite(largest)) return 1.0;
  // For 37 the decade is 10; 10 and 20 are too small, so the end is 50. For 70 the factor 10 is
  // needed and the end is 100.
  const double decade = std::pow(10.0, std::floor(std::log10(largest)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (largest <= m * decade) return m * decade;
  return 10.0 * decade;
}

// Draws back to front: the grid with its labels, the diagonal, the axis titles, then the points,
// so that the points lie on top. The summaries and names must be in the same parameter order.
void append_plane(std::string& out, const ScreenedNames& names,
                  const std::vector<EffectSummary>& s) {
  double largest_x = 0.0, largest_y = 0.0;
  for (const EffectSummary& e : s) {
    // A value that is not finite is kept out of the maximum, since it would spoil the scale for
    // the other points.
    if (std::isfinite(e.mu_star)) largest_x = std::max(largest_x, e.mu_star);
    if (std::isfinite(e.sigma)) largest_y = std::max(largest_y, e.sigma);
  }
  // One scale on both axes, so that the line sigma = mu* is the diagonal.
  const double end = axis_end(std::max(largest_x, largest_y));
  const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
  // Maps a value to pixels; SVG's y grows downwards, hence the 1 - in py. With an end of 50, the
  // value 25 lands at x = 70 + 270 = 340 and y = 20 + 175 = 195. Clamping keeps a result inside
  // the plot area.
  auto px = [&](double v) { return kLeft + plot_w * std::clamp(v / end, 0.0, 1.0); };
  auto py = [&](double v) { return kTop + plot_h * (1.0 - std::clamp(v / end, 0.0, 1.0)); };

  out.append("<svg xmlns=\"http://www.w3.org/2000/svg\"");
  append_attributes(out, {{"width", kWidth}, {"height", kHeight}});
  out.append(" role=\"img\" aria-label=\"Elementary effects of the objective function\">\n");
  for (int t = 0; t <= 4; ++t) {
    // Five grid lines each way, at quarters of the axis: 0, 12.5, 25, 37.5 and 50 for an end of
    // 50.
    const double v = end * t / 4.0;
    out.append("<line");
    append_attributes(out, {{"x1", px(v)}, {"y1", py(0.0)}, {"x2", px(v)}, {"y2", py(end)}});
    out.append(" class=\"grid\"/>\n<line");
    append_attributes(out, {{"x1", px(0.0)}, {"y1", py(v)}, {"x2", px(end)}, {"y2", py(v)}});
    out.append(" class=\"grid\"/>\n");
    append_label(out, px(v), py(0.0) + 14.0, "middle", display(v));
    append_label(out, px(0.0) - 6.0, py(v) + 3.0, "end", display(v));
  }
  out.append("<line");
  append_attributes(out, {{"x1", px(0.0)}, {"y1", py(0.0)}, {"x2", px(end)}, {"y2", py(end)}});
  out.append(" class=\"limit\"/>\n");
  append_label(out, kLeft + plot_w / 2.0, kHeight - 12.0, "middle",
               "\u03bc* (mean absolute effect)");
  append_label(out, 12.0, kTop - 6.0, "start", "\u03c3 (standard deviation)");
  out.append("<g id=\"morris-points\">\n");
  for (std::size_t k = 0; k < s.size(); ++k) {
    // A point without finite coordinates cannot be placed; its parameter still gets a row in the
    // ranking table.
    if (!std::isfinite(s[k].mu_star) || !std::isfinite(s[k].sigma)) continue;
    const std::string name = trim(names.parameters[k]);
    out.append("<circle");
    append_attributes(out, {{"cx", px(s[k].mu_star)}, {"cy", py(s[k].sigma)}, {"r", 4.0}});
    out.append(" fill=\"#2166ac\"><title>");
    append_xml_text(
        out, name + ": \u03bc* " + display(s[k].mu_star) + ", \u03c3 " + display(s[k].sigma));
    out.append("</title></circle>\n");
    // The label sits up and to the right of the circle, whose radius is 4, so that the two do not
    // overlap.
    append_label(out, px(s[k].mu_star) + 6.0, py(s[k].sigma) - 5.0, "start", name);
  }
  out.append("</g>\n</svg>\n");
}

// Lists the parameters by falling mu*, with the ranks taken from the same function's result that
// sets the row order, so the first column counts up from 1.
void append_ranking(std::string& out, const ScreenedNames& names,
                    const std::vector<EffectSummary>& s) {
  std::vector<double> mu_star;
  for (const EffectSummary& e : s) mu_star.push_back(e.mu_star);
  const std::vector<int> rank = ranks_largest_first(mu_star);
  std::vector<std::size_t> order(s.size());
  // Turns ranks into row order: ranks 3, 1, 2 give the order 1, 2, 0. This needs each rank from 1
  // to the size exactly once; a repeated rank would leave a slot at 0 and list the first parameter
  // twice.
  for (std::size_t k = 0; k < s.size(); ++k) order[static_cast<std::size_t>(rank[k] - 1)] = k;
  out.append("<table id=\"morris-ranking\">\n<tr>");
  for (const char* h :
       {"Rank", "Parameter", "Group", "\u03bc*", "\u03bc", "\u03c3", "\u03c3 / \u03bc*"})
    append_tagged(out, "th", h);
  out.append("</tr>\n");
  for (std::size_t k : order) {
    const EffectSummary& e = s[k];
    out.append("<tr>");
    append_tagged(out, "td", std::to_string(rank[k]));
    append_tagged(out, "td", trim(names.parameters[k]), " class=\"name\"");
    append_tagged(out, "td", trim(names.groups[k]), " class=\"name\"");
    for (double v : {e.mu_star, e.mu, e.sigma}) append_tagged(out, "td", display(v));
    // The ratio has no meaning when mu* is 0, so a dash is shown; a NaN also fails the comparison
    // and gets the dash.
    append_tagged(out, "td", e.mu_star > 0.0 ? display(e.sigma / e.mu_star) : "\u2014");
    out.append("</tr>\n");
  }
  out.append("</table>\n");
}

}  // namespace

// Takes one summary per name from series 0, the only series of the objective, so the table must
// have at least as many parameters as there are names. Plane and ranking share these summaries and
// cannot disagree.
std::string morris_page_section(const ScreenedNames& names, const EffectTable& objective,
                                const MorrisPageFacts& facts) {
  std::vector<EffectSummary> s;
  for (std::size_t k = 0; k < names.parameters.size(); ++k)
    s.push_back(objective.summary(static_cast<int>(k), 0));
  std::string out;
  append_tagged(out, "h2", "Global screening by elementary effects");
  out.push_back('\n');
  append_tagged(
      out, "p",
      std::to_string(facts.trajectories) + " random one-at-a-time trajectories on " +
          std::to_string(facts.levels) + " levels of each adjustable parameter's range (SEED " +
          std::to_string(facts.seed) +
          "). Each point is a parameter: \u03bc*, the mean absolute change of the objective "
          "function for a step across its range, says how much it matters anywhere in the "
          "range; \u03c3, the spread of those changes, says how much the change depends on "
          "where the step is taken. Points near or above the dashed line (\u03c3 = \u03bc*) "
          "point at a nonlinear response or at interactions with other parameters.",
      " class=\"note\"");
  out.push_back('\n');
  append_plane(out, names, s);
  append_ranking(out, names, s);
  return out;
}

// Puts the section just before the page's closing text. False means that the page could not be
// read or does not end in that exact text; both are decided before the file is opened for writing,
// so the page is left as it was. Calling it again adds another section, since the closing text
// stays last.
bool add_page_section(RunContext& ctx, const std::string& page, std::string_view section) {
  std::string text;
  if (!ctx.env().read_file(page, text)) return false;
  // The size test must come first: the sizes are unsigned, and the subtraction would wrap around
  // for a shorter text.
  if (text.size() < kReportPageEnd.size() ||
      text.compare(text.size() - kReportPageEnd.size(), kReportPageEnd.size(), kReportPageEnd) != 0)
    return false;
  // Inserting before the closing text keeps the page complete and lets the same test succeed for a
  // later section.
  text.insert(text.size() - kReportPageEnd.size(), section);
  ReportFile file(ctx, page);
  file.text() = std::move(text);
  file.close();
  return true;
}

}  // namespace kalvorin
