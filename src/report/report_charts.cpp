// Bar charts and heat maps of the report, drawn as inline SVG.
#include "report/report_charts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "report/svg_text.h"

namespace kalvorin {
namespace {

// Charts are laid out for a page about 1100 pixels wide (the page shrinks
// them to a narrower window): the length of the longest bar.
constexpr double kBarLength = 860.0;
constexpr const char* kAboveColour = "#2166ac";  // the two ends of the diverging scale
constexpr const char* kBelowColour = "#e08214";
// Heat maps show three decades of magnitude below the largest.
constexpr double kDecadesShown = 3.0;
// Cells carry a tooltip up to this many cells.
constexpr std::size_t kLargestTitledMap = 10000;

// A decimal log axis over whole decades.
struct LogAxis {
  // Both ends are exponents of ten, not values. They must differ, because fraction divides by
  // their distance; the defaults keep that true for a chart with nothing to draw.
  double low = 0.0;
  double high = 1.0;
  // Position of VALUE in [0, 1]; 0 for values at or below the axis.
  double fraction(double value) const {
    // Written as a negated comparison so that NaN also lands at 0 and never reaches the logarithm.
    if (!(value > 0.0)) return 0.0;
    // On an axis from -2 to 1, the value 0.1 gives (-1 + 2) / 3 = 0.33; values beyond the upper
    // end stay at 1.
    return std::clamp((std::log10(value) - low) / (high - low), 0.0, 1.0);
  }
};

// Decades from below SMALLEST (a positive value, or 0 for none) and below
// MUST_SHOW up to LARGEST, at most MAX_DECADES of them.
LogAxis log_axis(double largest, double smallest, double must_show, int max_decades) {
  LogAxis axis;
  // LARGEST and MUST_SHOW must be positive for the logarithms. With 35, 0.02, 0.35 and 8 decades,
  // high is 2 and low is -2, so the axis runs from 0.01 to 100.
  axis.high = std::ceil(std::log10(largest));
  double low = smallest > 0.0 ? std::floor(std::log10(smallest)) : axis.high - max_decades;
  low = std::max(low, axis.high - max_decades);
  // Applied after the cap on decades, so MUST_SHOW stays on the axis even where the cap alone
  // would cut it off.
  low = std::min(low, std::floor(std::log10(must_show)));
  // At least one decade remains, which keeps the divisor in fraction away from zero when both ends
  // round to the same power of ten.
  axis.low = std::min(low, axis.high - 1.0);
  return axis;
}

// Leaves the svg element open: the caller appends the closing tag. The viewBox equals the width
// and height, so drawing coordinates are pixels at full size and scale together when the page
// shrinks the chart.
void open_svg(std::string& out, double width, double height, std::string_view label) {
  out.append("<svg xmlns=\"http://www.w3.org/2000/svg\"");
  append_attributes(out, {{"width", width}, {"height", height}});
  out.append(" viewBox=\"0 0 ");
  append_coordinate(out, width);
  out.push_back(' ');
  append_coordinate(out, height);
  out.append("\" role=\"img\" aria-label=\"");
  append_xml_text(out, label);
  out.append("\">\n");
}

// TEXT is escaped, but ANCHOR and EXTRA go into the tag as they are. EXTRA holds whole attributes
// and must begin with a space, as in " class=\"value\"".
void append_text(std::string& out, double x, double y, std::string_view anchor,
                 std::string_view text, std::string_view extra = {}) {
  out.append("<text");
  append_attributes(out, {{"x", x}, {"y", y}});
  out.append(" text-anchor=\"");
  out.append(anchor);
  out.push_back('"');
  out.append(extra);
  out.push_back('>');
  append_xml_text(out, text);
  out.append("</text>\n");
}

// Text turned to run upwards, its end at (x, y).
void append_upward_text(std::string& out, double x, double y, std::string_view text) {
  out.append("<text text-anchor=\"start\" transform=\"translate(");
  append_coordinate(out, x);
  out.push_back(',');
  append_coordinate(out, y);
  // The rotation is written after the translation, so the text turns about (x, y) and not about
  // the chart's origin.
  out.append(") rotate(-90)\">");
  append_xml_text(out, text);
  out.append("</text>\n");
}

// STYLE is a class name. The line sets no stroke itself, so it shows only through a style rule for
// that class.
void append_line(std::string& out, double x1, double y1, double x2, double y2,
                 std::string_view style) {
  out.append("<line");
  append_attributes(out, {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
  out.append(" class=\"");
  out.append(style);
  out.append("\"/>\n");
}

// FILL is written unescaped, while TITLE is escaped and becomes the tooltip. No newline follows,
// so callers decide where the lines of the page break.
void append_rect(std::string& out, double x, double y, double width, double height,
                 std::string_view fill, std::string_view title = {}) {
  out.append("<rect");
  append_attributes(out, {{"x", x}, {"y", y}, {"width", width}, {"height", height}});
  out.append(" fill=\"");
  out.append(fill);
  if (title.empty()) {
    out.append("\"/>");
    return;
  }
  out.append("\"><title>");
  append_xml_text(out, title);
  out.append("</title></rect>");
}

std::string decade_label(double decade) {
  std::string text;
  append_display_number(text, std::pow(10.0, decade));
  return text;
}

std::string name_and_value(std::string_view name, double value) {
  std::string text(name);
  text.append(": ");
  append_display_number(text, value);
  return text;
}

// Colour position of a magnitude against the largest one, over the decades shown.
double magnitude_position(double magnitude, double largest) {
  // Zero, negative and NaN magnitudes take the bottom of the scale, as does everything when the
  // largest is zero; this also avoids dividing by zero.
  if (!(magnitude > 0.0) || !(largest > 0.0)) return 0.0;
  // With a largest of 50, a magnitude of 5 is one decade down and gives 1 - 1/3 = 0.67; 0.05 and
  // anything smaller give 0.
  return std::clamp(1.0 + std::log10(magnitude / largest) / kDecadesShown, 0.0, 1.0);
}

// One heat map: ROWS x COLUMNS values (row-major) with their labels.
struct HeatMap {
  std::vector<std::string> row_labels;
  std::vector<std::string> column_labels;
  // Must hold one value for each pair of row and column label, since append_heat_map indexes it
  // without a check.
  std::vector<double> values;
  // Becomes the id of the group around the cells, so it has to differ between the maps of one
  // page.
  std::string id;
  std::string colour_of_value_note;
  // Runs of rows of one observation group: first row and label, in order.
  std::vector<std::pair<std::size_t, std::string>> bands;
  // Cell sizes in chart units, set before drawing; the height also decides whether row names are
  // written.
  double cell_width = 12.0;
  double cell_height = 12.0;
};

// A line across the cells above each band but the first, and the band's
// label right of the cells where the band is tall enough for it.
void append_bands(std::string& out, const HeatMap& map, double left, double top,
                  double cells_right) {
  const auto rows = map.row_labels.size();
  for (std::size_t b = 0; b < map.bands.size(); ++b) {
    const std::size_t first = map.bands[b].first;
    // A band stores only its first row: it ends where the next one starts, and the last one ends
    // with the map.
    const std::size_t end = b + 1 < map.bands.size() ? map.bands[b + 1].first : rows;
    const double y0 = top + map.cell_height * static_cast<double>(first);
    const double y1 = top + map.cell_height * static_cast<double>(end);
    if (b > 0) append_line(out, left, y0, cells_right + 4.0, y0, "separator");
    // A label needs about 11 units of height. At 2 units a row, a band of five rows goes
    // unlabelled and one of six gets its label.
    if (y1 - y0 >= 11.0) {
      append_text(out, cells_right + 6.0, (y0 + y1) / 2.0 + 3.5, "start", map.bands[b].second,
                  " class=\"band\"");
    }
  }
}

// Measures the labels first, because the svg size is written before anything is drawn, then adds
// names, cells and bands. COLOUR is called once for each cell with the raw value, so it has to
// cope with values that are not finite.
void append_heat_map(std::string& out, const HeatMap& map,
                     const std::function<std::string(double)>& colour, std::string_view label) {
  const auto rows = map.row_labels.size();
  const auto columns = map.column_labels.size();
  std::size_t longest_row = 0;
  for (const std::string& l : map.row_labels) longest_row = std::max(longest_row, l.size());
  std::size_t longest_column = 0;
  for (const std::string& l : map.column_labels)
    longest_column = std::max(longest_column, l.size());
  // Rows lower than 9 units cannot carry readable names; they are dropped and the left margin
  // becomes a fixed 40.
  const bool row_names = map.cell_height >= 9.0;
  // Label widths are estimated at 6.5 units per byte, as the real text width is unknown here: a
  // longest name of 10 bytes gives 12 + 65 = 77.
  const double left = row_names ? 12.0 + 6.5 * static_cast<double>(longest_row) : 40.0;
  const double top = 12.0 + 6.5 * static_cast<double>(longest_column);
  std::size_t longest_band = 0;
  for (const auto& band : map.bands) longest_band = std::max(longest_band, band.second.size());
  const double cells_right = left + map.cell_width * static_cast<double>(columns);
  const double width = cells_right + 20.0 + 6.5 * static_cast<double>(longest_band);
  const double height = top + map.cell_height * static_cast<double>(rows) + 10.0;
  open_svg(out, width, height, label);
  for (std::size_t c = 0; c < columns; ++c) {
    // The added 3.5 moves the baseline off the column's centre line so that the turned letters sit
    // centred on it.
    append_upward_text(out, left + map.cell_width * (static_cast<double>(c) + 0.5) + 3.5, top - 4.0,
                       map.column_labels[c]);
  }
  if (row_names) {
    for (std::size_t r = 0; r < rows; ++r) {
      append_text(out, left - 4.0, top + map.cell_height * (static_cast<double>(r) + 0.5) + 3.5,
                  "end", map.row_labels[r]);
    }
  }
  // Unit cells in a scaled group keep the page small for large maps.
  out.append("<g id=\"");
  out.append(map.id);
  out.append("\" shape-rendering=\"crispEdges\" transform=\"translate(");
  append_coordinate(out, left);
  out.push_back(',');
  append_coordinate(out, top);
  out.append(") scale(");
  // After this scaling, the cell in row r and column c is the unit square at (c, r), so its
  // coordinates are small whole numbers whatever the cell size.
  append_coordinate(out, map.cell_width);
  out.push_back(',');
  append_coordinate(out, map.cell_height);
  out.append(")\">\n");
  // 200 columns by 50 rows is exactly 10000 cells and still gets tooltips; beyond that the title
  // stays empty and append_rect writes its short form.
  const bool titled = rows * columns <= kLargestTitledMap;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const double v = map.values[r * columns + c];
      std::string title;
      if (titled) title = name_and_value(map.row_labels[r] + " / " + map.column_labels[c], v);
      append_rect(out, static_cast<double>(c), static_cast<double>(r), 1.0, 1.0, colour(v), title);
    }
    out.push_back('\n');
  }
  out.append("</g>\n");
  // Drawn after the cells so that the separators lie on top, and outside the scaled group because
  // the positions are in chart units.
  append_bands(out, map, left, top, cells_right);
  out.append("</svg>\n");
}

// A row of colour swatches with their labels.
void append_legend(std::string& out, const std::vector<std::pair<std::string, std::string>>& keys) {
  constexpr double kSwatch = 14.0;
  constexpr double kStep = 92.0;
  open_svg(out, kStep * static_cast<double>(keys.size()) + 10.0, 24.0, "colour key");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const double x = 4.0 + kStep * static_cast<double>(i);
    append_rect(out, x, 5.0, kSwatch, kSwatch, keys[i].first);
    append_text(out, x + kSwatch + 4.0, 16.0, "start", keys[i].second);
  }
  out.append("</svg>\n");
}

std::string scaled_label(std::string_view prefix, double largest, double factor) {
  std::string text(prefix);
  append_display_number(text, largest * factor);
  return text;
}

}  // namespace

// Draws one bar per parameter, longest first, on a log axis with a line at 1% of the largest. Row
// r shows parameter order[r]; names, bars and values all go through that mapping and must keep
// doing so to stay aligned.
void append_css_chart(std::string& out, const SensitivityReportInput& input,
                      const SensitivityAnalysis& analysis) {
  const int n = analysis.nadj;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  auto css = [&](int j) { return analysis.parameters[j].css; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    // Comparisons with NaN are false, so without the second part NaN would tie with every number
    // and the ordering would be invalid. It goes last: 2, NaN, 5 becomes 5, 2, NaN. Equal values
    // keep the input order.
    return css(a) > css(b) || (!std::isnan(css(a)) && std::isnan(css(b)));
  });
  double largest = 0.0;
  double smallest = 0.0;
  for (int j : order) {
    // An infinite or NaN value must not set the axis for the others.
    if (!std::isfinite(css(j))) continue;
    largest = std::max(largest, css(j));
    // Only positive values count, as zero has no place on a log axis; a result of 0 means none was
    // found.
    if (css(j) > 0.0 && (smallest == 0.0 || css(j) < smallest)) smallest = css(j);
  }
  const bool drawable = largest > 0.0;
  // Passing the 1% limit as the value that must show keeps its line within the plot. The logarithm
  // needs a positive largest, hence the default axis otherwise.
  const LogAxis axis = drawable ? log_axis(largest, smallest, largest / 100.0, 8) : LogAxis{};

  constexpr double kLeft = 100.0;
  constexpr double kWidth = kBarLength;
  constexpr double kRow = 14.0;
  constexpr double kTop = 28.0;
  const double bottom = kTop + kRow * n;
  open_svg(out, kLeft + kWidth + 90.0, bottom + 44.0, "composite scaled sensitivities");
  if (drawable) {
    // Both ends are whole numbers, so steps of 1.0 are exact and the last decade gets its grid
    // line.
    for (double d = axis.low; d <= axis.high; d += 1.0) {
      const double x = kLeft + axis.fraction(std::pow(10.0, d)) * kWidth;
      append_line(out, x, kTop - 4.0, x, bottom, "grid");
      append_text(out, x, kTop - 8.0, "middle", decade_label(d));
    }
    const double x = kLeft + axis.fraction(largest / 100.0) * kWidth;
    append_line(out, x, kTop - 4.0, x, bottom + 4.0, "limit");
    append_text(out, x, bottom + 16.0, "middle", "1% of the largest");
  } else {
    append_text(out, kLeft, kTop - 8.0, "start", "Every composite scaled sensitivity is zero.");
  }
  append_text(out, kLeft + kWidth / 2.0, bottom + 36.0, "middle",
              "composite scaled sensitivity (log scale)");
  for (int r = 0; r < n; ++r) {
    append_text(out, kLeft - 4.0, kTop + kRow * r + 10.5, "end", input.parameters[order[r]].name);
  }
  out.append("<g id=\"css-bars\">\n");
  for (int r = 0; r < n; ++r) {
    const int j = order[r];
    // Zero and NaN give a bar of no length, but the rectangle is still written, so each parameter
    // has one in the group.
    const double length = drawable ? axis.fraction(css(j)) * kWidth : 0.0;
    // NaN fails this comparison and takes the colour for values below the limit.
    const bool above = css(j) >= largest / 100.0;
    append_rect(out, kLeft, kTop + kRow * r + 2.0, length, kRow - 4.0,
                above ? kAboveColour : kBelowColour,
                name_and_value(input.parameters[j].name, css(j)));
    out.push_back('\n');
  }
  out.append("</g>\n");
  // The values in a column of their own, clear of the grid lines.
  for (int r = 0; r < n; ++r) {
    std::string value;
    append_display_number(value, css(order[r]));
    append_text(out, kLeft + kWidth + 8.0, kTop + kRow * r + 10.5, "start", value,
                " class=\"value\"");
  }
  out.append("</svg>\n");
}

// Draws one row per observation, or one per group once there are more than kLargestHeatMapRows
// observations. The two cases need different colour scales: single values have a sign, root mean
// squares do not.
void append_dss_map(std::string& out, const SensitivityReportInput& input,
                    const SensitivityAnalysis& analysis) {
  HeatMap map;
  map.id = "dss-cells";
  for (const ReportParameter& p : input.parameters) map.column_labels.push_back(p.name);
  const auto nadj = static_cast<std::size_t>(analysis.nadj);
  const bool aggregate = analysis.ndep > kLargestHeatMapRows;
  if (aggregate) {
    std::unordered_map<std::string, std::size_t> row_of;
    std::vector<int> members;
    std::vector<std::size_t> row_of_observation(static_cast<std::size_t>(analysis.ndep));
    for (int i = 0; i < analysis.ndep; ++i) {
      const std::string& group = input.observations[i].group;
      // The next free row number is offered for the group and kept only if the group is new, so
      // rows follow the order in which groups first appear.
      auto [it, added] = row_of.try_emplace(group, map.row_labels.size());
      if (added) {
        map.row_labels.push_back(group);
        members.push_back(0);
      }
      row_of_observation[i] = it->second;
      ++members[it->second];
    }
    map.values.assign(map.row_labels.size() * nadj, 0.0);
    // Parameters outside and observations inside follow the column-major order of dss. The row of
    // each observation was looked up beforehand, so no hashing is repeated per parameter.
    for (std::size_t j = 0; j < nadj; ++j) {
      for (int i = 0; i < analysis.ndep; ++i) {
        const double v = analysis.dss_at(i, static_cast<int>(j));
        // One NaN in a group makes that group's cell NaN, which is then drawn in the colour for
        // missing values.
        map.values[row_of_observation[i] * nadj + j] += v * v;
      }
    }
    for (std::size_t r = 0; r < map.row_labels.size(); ++r) {
      for (std::size_t j = 0; j < nadj; ++j) {
        double& v = map.values[r * nadj + j];
        // Values 3 and -4 in a group of two give sqrt(25 / 2) = 3.54. The divisor is at least 1,
        // because a row exists only once an observation has made it.
        v = std::sqrt(v / members[r]);
      }
      map.row_labels[r] += " (" + std::to_string(members[r]) + ")";
    }
  } else {
    for (std::size_t i = 0; i < input.observations.size(); ++i) {
      const ReportObservation& o = input.observations[i];
      map.row_labels.push_back(o.name);
      // Bands are runs of neighbours, not whole groups: groups A, A, B, A start bands at rows 0, 2
      // and 3, and A is labelled twice if there is room.
      if (i == 0 || o.group != input.observations[i - 1].group) map.bands.emplace_back(i, o.group);
    }
    map.values.resize(static_cast<std::size_t>(analysis.ndep) * nadj);
    for (int i = 0; i < analysis.ndep; ++i) {
      for (std::size_t j = 0; j < nadj; ++j) {
        // Turns the analysis's column-major values into the row-major order the map expects.
        map.values[i * nadj + j] = analysis.dss_at(i, static_cast<int>(j));
      }
    }
  }
  double largest = 0.0;
  for (double v : map.values) {
    // Infinite values are left out, as they would push every finite cell to the bottom of the
    // scale.
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  }
  // Wide enough for a name at 200 parameters, wider for few; rows shrink
  // to keep the map within a few screens.
  map.cell_width = std::clamp(860.0 / analysis.nadj, 12.0, 80.0);
  // 100 rows get the full 14 units; 400 rows get 6, which is below the height for row names; from
  // 2400 rows on each is 1 unit high.
  map.cell_height = std::clamp(2400.0 / static_cast<double>(map.row_labels.size()), 1.0, 14.0);

  std::vector<std::pair<std::string, std::string>> keys;
  if (aggregate) {
    append_heat_map(
        out, map,
        [&](double v) {
          return std::isfinite(v) ? sequential_colour(magnitude_position(v, largest))
                                  : kMissingColour;
        },
        "root mean square of the dimensionless scaled sensitivities by observation group");
    for (double f : {1e-3, 1e-2, 1e-1, 1.0}) {
      // The factor 1e-3 is the foot of the three decades shown, where all smaller values share one
      // colour, hence the "at most" sign on that label.
      keys.emplace_back(sequential_colour(magnitude_position(largest * f, largest)),
                        scaled_label(f == 1e-3 ? "\u2264 " : "", largest, f));
    }
  } else {
    auto colour = [&](double v) {
      if (!std::isfinite(v)) return std::string(kMissingColour);
      // The position is computed from the magnitude and then given the value's sign: -5 against a
      // largest of 50 becomes -0.67.
      return diverging_colour(std::copysign(magnitude_position(std::fabs(v), largest), v));
    };
    append_heat_map(out, map, colour, "dimensionless scaled sensitivities");
    for (double f : {-1.0, -1e-1, -1e-2})
      keys.emplace_back(colour(largest * f), scaled_label("", largest, f));
    // The middle key stands for both signs, since magnitudes up to a thousandth of the largest all
    // come out at position 0.
    keys.emplace_back(colour(0.0), scaled_label("|v| \u2264 ", largest, 1e-3));
    for (double f : {1e-2, 1e-1, 1.0})
      keys.emplace_back(colour(largest * f), scaled_label("", largest, f));
  }
  keys.emplace_back(kMissingColour, "not finite");
  append_legend(out, keys);
}

// Bars on a linear axis, in the order of GROUPS. Each bar is scaled by axis_end, the last tick,
// and not by the largest value, so bars and grid lines agree.
void append_phi_chart(std::string& out, const std::vector<GroupShare>& groups) {
  constexpr double kLeft = 100.0;
  constexpr double kWidth = kBarLength;
  constexpr double kRow = 16.0;
  constexpr double kTop = 28.0;
  const auto n = static_cast<double>(groups.size());
  const double bottom = kTop + kRow * n;
  double largest = 0.0;
  for (const GroupShare& g : groups) {
    if (std::isfinite(g.phi)) largest = std::max(largest, g.phi);
  }
  // Ticks at 1, 2 or 5 times a power of ten, about four of them; the axis
  // ends at the first tick beyond the largest.
  double step = 0.0;
  double axis_end = 0.0;
  if (largest > 0.0) {
    const double rough = largest / 4.0;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    // For a largest of 37, rough is 9.25 and decade is 1, so the step becomes 10 and the axis ends
    // at 40 with ticks 0 to 40.
    step = rough <= decade ? decade : rough <= 2.0 * decade ? 2.0 * decade
                                  : rough <= 5.0 * decade ? 5.0 * decade
                                                          : 10.0 * decade;
    // The small subtraction absorbs rounding: a quotient that comes out a hair above 4 still ends
    // the axis at the fourth tick and adds no empty fifth.
    axis_end = std::ceil(largest / step - 1e-9) * step;
  }
  open_svg(out, kLeft + kWidth + 150.0, bottom + 40.0, "objective function by observation group");
  if (largest > 0.0) {
    // Rounded rather than truncated, as a quotient slightly below a whole number would lose the
    // last tick.
    const int ticks = static_cast<int>(std::lround(axis_end / step));
    for (int t = 0; t <= ticks; ++t) {
      const double x = kLeft + t * step / axis_end * kWidth;
      append_line(out, x, kTop - 4.0, x, bottom, "grid");
      std::string label;
      append_display_number(label, t * step);
      append_text(out, x, kTop - 8.0, "middle", label);
    }
  } else {
    append_text(out, kLeft, kTop - 8.0, "start", "The objective function is zero.");
  }
  append_text(out, kLeft + kWidth / 2.0, bottom + 20.0, "middle",
              "sum of the weighted residuals squared (share of the total)");
  for (std::size_t r = 0; r < groups.size(); ++r) {
    append_text(out, kLeft - 4.0, kTop + kRow * static_cast<double>(r) + 11.5, "end",
                groups[r].name);
  }
  out.append("<g id=\"phi-bars\">\n");
  for (std::size_t r = 0; r < groups.size(); ++r) {
    const GroupShare& g = groups[r];
    // A sum that is not finite gets a bar of no length; its value still appears in the tooltip and
    // in the column at the right.
    const double length = largest > 0.0 && std::isfinite(g.phi) ? g.phi / axis_end * kWidth : 0.0;
    append_rect(out, kLeft, kTop + kRow * static_cast<double>(r) + 2.0, length, kRow - 4.0,
                kAboveColour, name_and_value(g.name, g.phi));
    out.push_back('\n');
  }
  out.append("</g>\n");
  for (std::size_t r = 0; r < groups.size(); ++r) {
    std::string text;
    append_display_number(text, groups[r].phi);
    // Where the share is not finite the value stands alone, without a percentage.
    if (std::isfinite(groups[r].phi_share)) {
      text += " (";
      append_display_number(text, 100.0 * groups[r].phi_share);
      text += "%)";
    }
    append_text(out, kLeft + kWidth + 8.0, kTop + kRow * static_cast<double>(r) + 11.5, "start",
                text, " class=\"value\"");
  }
  out.append("</svg>\n");
}

// Reads the coefficient of every pair of parameters, so it is meant for an analysis that has
// correlations. Rows and columns share one order, which puts each parameter's own coefficient on
// the diagonal.
void append_pcc_map(std::string& out, const SensitivityReportInput& input,
                    const SensitivityAnalysis& analysis) {
  HeatMap map;
  map.id = "pcc-cells";
  for (const ReportParameter& p : input.parameters) {
    map.column_labels.push_back(p.name);
    map.row_labels.push_back(p.name);
  }
  const int n = analysis.nadj;
  map.values.resize(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k)
      map.values[static_cast<std::size_t>(j) * n + k] = analysis.correlation(j, k);
  }
  // Square cells: 10 parameters give 60 units, 20 give 30, and from 50 on they stay at 12, still
  // high enough for the row names.
  map.cell_width = map.cell_height = std::clamp(600.0 / n, 12.0, 60.0);
  // The coefficients serve directly as colour positions from -1 to 1, with no log scale in
  // between.
  append_heat_map(out, map, diverging_colour, "parameter correlation coefficients");
  std::vector<std::pair<std::string, std::string>> keys;
  for (double r : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    std::string label;
    append_display_number(label, r);
    keys.emplace_back(diverging_colour(r), label);
  }
  append_legend(out, keys);
}

void append_spectrum(std::string& out, const SensitivityAnalysis& analysis) {
  const std::vector<double>& sv = analysis.singular_values;
  const int n = static_cast<int>(sv.size());
  // There must be at least one singular value, and they must be sorted from largest to smallest;
  // the search for the smallest below relies on the same order.
  const double largest = sv.front();
  constexpr double kLeft = 70.0;
  constexpr double kTop = 16.0;
  constexpr double kHeight = 220.0;
  // 14 units per value within the limits: 50 values make 700 units, while few values share 600 and
  // get wider bars.
  const double width = std::clamp(14.0 * n, 600.0, kBarLength);
  const double bar = width / n;
  open_svg(out, kLeft + width + 180.0, kTop + kHeight + 50.0, "singular values");
  if (!(largest > 0.0)) {
    append_text(out, kLeft, kTop + 12.0, "start", "Every singular value is zero.");
    out.append("<g id=\"sv-bars\">\n");
    // Bars of no height keep one rectangle per singular value in the group, as in the normal case.
    for (int k = 0; k < n; ++k)
      append_rect(out, kLeft + bar * k, kTop + kHeight, bar * 0.8, 0.0, kBelowColour);
    out.append("</g>\n</svg>\n");
    return;
  }
  double smallest = 0.0;
  for (double s : sv) {
    // Overwriting at each positive value leaves the last one, which is the smallest because of the
    // sorting: 9, 3, 0 gives 3.
    if (s > 0.0) smallest = s;
  }
  const double limit = kResolvableRatio * largest;
  // The limit is passed as the value that must show, so the line for it falls on the axis even if
  // every singular value lies above it.
  const LogAxis axis = log_axis(largest, smallest, limit, 17);
  // Keeps the grid to about eight intervals: 17 decades give a step of 3, and 8 or fewer give 1.
  // The axis spans at least one decade, so the step is never zero and the loop below ends.
  const double step = std::ceil((axis.high - axis.low) / 8.0);
  // SVG y grows downwards, so the fraction is reversed to put large values at the top.
  auto y_of = [&](double value) { return kTop + kHeight * (1.0 - axis.fraction(value)); };
  // Starting from the top guarantees its label; the lowest decade may go without one. From 2 down
  // to -15 in steps of 3, the last label is at -13.
  for (double d = axis.high; d >= axis.low; d -= step) {
    const double y = y_of(std::pow(10.0, d));
    append_line(out, kLeft, y, kLeft + width, y, "grid");
    append_text(out, kLeft - 6.0, y + 4.0, "end", decade_label(d));
  }
  append_line(out, kLeft, y_of(limit), kLeft + width + 4.0, y_of(limit), "limit");
  append_text(out, kLeft + width + 8.0, y_of(limit) + 4.0, "start", "resolvable limit");
  out.append("<g id=\"sv-bars\">\n");
  for (int k = 0; k < n; ++k) {
    const double top = y_of(sv[k]);
    // A tenth of the slot stays free on each side. The height runs down to the baseline, so a zero
    // singular value gives a height of 0, and bars from index rank on take the second colour.
    append_rect(out, kLeft + bar * k + bar * 0.1, top, bar * 0.8, kTop + kHeight - top,
                k < analysis.rank ? kAboveColour : kBelowColour,
                name_and_value("singular value " + std::to_string(k + 1), sv[k]));
    out.push_back('\n');
  }
  out.append("</g>\n");
  append_text(out, kLeft + width / 2.0, kTop + kHeight + 20.0, "middle",
              "number of the singular value, largest first");
  append_upward_text(out, 16.0, kTop + kHeight / 2.0 + 50.0, "singular value (log scale)");
  out.append("</svg>\n");
}

}  // namespace kalvorin
