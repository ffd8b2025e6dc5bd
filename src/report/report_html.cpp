// The report page: a summary, the four charts, the correlated pairs or the
// combinations the observations cannot resolve, and the quality table.
#include "report/report_html.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "report/report_charts.h"
#include "report/report_file.h"
#include "report/svg_text.h"

namespace kalvorin {
namespace {

// Copied into the page as it stands, so it must stay free of the characters that XML escapes; it
// has none now. The name and note classes are the ones append_cell and append_note set.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}\n"
    "h1{font-size:1.4em}\n"
    "h2{font-size:1.15em;margin-top:1.6em;border-bottom:1px solid #ccc}\n"
    "table{border-collapse:collapse;font-size:0.85em}\n"
    "th,td{border:1px solid #ccc;padding:2px 6px;text-align:right}\n"
    "th{background:#eee}\n"
    "td.name{text-align:left}\n"
    "svg{display:block;margin:0.4em 0;font-size:10px;max-width:100%;height:auto}\n"
    ".separator{stroke:#222;stroke-width:1.5}\n"
    "svg text{fill:#222}\n"
    ".grid{stroke:#ddd;stroke-width:1}\n"
    ".limit{stroke:#444;stroke-width:1.2;stroke-dasharray:4 3}\n"
    ".value{fill:#555}\n"
    ".note{color:#444;max-width:60em}\n";

// Components of a singular vector shown, and the smallest shown.
constexpr int kComponentsShown = 8;
constexpr double kSmallestComponent = 0.01;

// TEXT goes through append_xml_text, while TAG and ATTRIBUTES are copied as they stand. ATTRIBUTES
// must therefore bring its own leading space and quotes, and TEXT cannot carry nested markup. No
// line end is added; callers push one where they want it.
void append_element(std::string& out, std::string_view tag, std::string_view text,
                    std::string_view attributes = {}) {
  out.push_back('<');
  out.append(tag);
  out.append(attributes);
  out.push_back('>');
  append_xml_text(out, text);
  out.append("</");
  out.append(tag);
  out.append(">");
}

std::string number_text(double value) {
  std::string text;
  append_display_number(text, value);
  return text;
}

// NAME selects the left-aligned style for words; numbers keep the right alignment of plain cells.
void append_cell(std::string& out, std::string_view text, bool name = false) {
  append_element(out, "td", text, name ? " class=\"name\"" : "");
}

void append_header_row(std::string& out, std::initializer_list<const char*> headers) {
  out.append("<tr>");
  for (const char* h : headers) append_element(out, "th", h);
  out.append("</tr>\n");
}

// set_raw_measures leaves the index at -1 when no observation stands out, and that becomes a dash
// here. An index of 0 or more is used unchecked, so it must come from an analysis of this same
// INPUT.
std::string observation_name(const SensitivityReportInput& input, int i) {
  return i < 0 ? std::string("\u2014") : input.observations[i].name;
}

void append_summary(std::string& out, const SensitivityReportInput& input,
                    const SensitivityAnalysis& a) {
  // The weight matrix is dereferenced without a test, so INPUT must be one that shapes_fit
  // accepts. A diagonal matrix stores at most one entry per row, so more entries than rows means
  // off-diagonal ones: with 3 observations, 3 entries read as uncorrelated and 4 as correlated.
  const CDMATRIX& w = *input.sqrt_weights;
  std::string text = std::to_string(a.nadj) + " adjustable parameters and " +
                     std::to_string(a.ndep) + " observations, weighted " +
                     (w.NNZ > w.NR ? "with correlated observations" : "without correlations") +
                     " (square-root weight matrix).";
  append_element(out, "p", text);
  out.push_back('\n');
  // The rank is still 0 and the condition number NaN in this case, so going on would wrongly
  // report that the observations resolve nothing.
  if (!a.finite) {
    append_element(out, "p",
                   "Some scaled sensitivities are not finite (NaN or infinite): singular values, "
                   "identifiability and correlations are not computed.");
    out.push_back('\n');
    return;
  }
  text = "Singular values above " + number_text(kResolvableRatio) +
         " times the largest: " + std::to_string(a.rank) + " of " + std::to_string(a.nadj) +
         "; condition number " + number_text(a.condition_number) + ". ";
  // Full rank is also the condition on which decompose fills the correlations, so this sentence
  // agrees with the section chosen further down the page. With 5 parameters and rank 3, the other
  // branch reports 2 combinations.
  if (a.rank == a.nadj) {
    text += "The observations resolve every parameter.";
  } else {
    text += "The observations cannot resolve " + std::to_string(a.nadj - a.rank) +
            " combination(s) of the parameters; no correlations are computed.";
  }
  append_element(out, "p", text);
  out.push_back('\n');
}

// The correlations must not be empty, because a.correlation indexes them without a check;
// report_html_text tests this before the call.
void append_correlated_pairs(std::string& out, const SensitivityReportInput& input,
                             const SensitivityAnalysis& a) {
  struct Pair {
    int j, k;
    double r;
  };
  std::vector<Pair> pairs;
  // Taking j below k visits each pair once and skips the diagonal, whose coefficients of 1 would
  // otherwise all be listed. Three parameters give (0,1), (0,2) and (1,2).
  for (int k = 0; k < a.nadj; ++k) {
    for (int j = 0; j < k; ++j) {
      // The sign does not matter, so -0.97 is listed as well as 0.97. A coefficient equal to the
      // limit is left out, and so is a NaN, which compares false.
      if (std::fabs(a.correlation(j, k)) > kListedCorrelation)
        pairs.push_back({j, k, a.correlation(j, k)});
    }
  }
  // Strongest first by magnitude, so -0.99 comes before 0.97. The stable sort leaves equal
  // magnitudes in the order they were found, which keeps the table reproducible.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& x, const Pair& y) { return std::fabs(x.r) > std::fabs(y.r); });
  if (pairs.empty()) {
    append_element(out, "p",
                   "No pair of parameters has a correlation coefficient above " +
                       number_text(kListedCorrelation) + " in absolute value.");
    out.push_back('\n');
    return;
  }
  append_element(out, "p",
                 "Pairs with a correlation coefficient above " + number_text(kListedCorrelation) +
                     " in absolute value:");
  out.append("\n<table id=\"correlated-pairs\">\n");
  append_header_row(out, {"Parameter", "Parameter", "Correlation coefficient"});
  for (const Pair& p : pairs) {
    out.append("<tr>");
    append_cell(out, input.parameters[p.j].name, true);
    append_cell(out, input.parameters[p.k].name, true);
    append_cell(out, number_text(p.r));
    out.append("</tr>\n");
  }
  out.append("</table>\n");
}

// "0.7071 A - 0.7071 B": the larger components of singular vector K.
std::string combination_text(const SensitivityReportInput& input, const SensitivityAnalysis& a,
                             int k) {
  std::vector<int> order(static_cast<std::size_t>(a.nadj));
  std::iota(order.begin(), order.end(), 0);
  // Equal magnitudes keep parameter order. decompose picks the first of equally large components
  // in the same way and makes it positive, so the text opens with a positive term.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return std::fabs(a.right_vector(x, k)) > std::fabs(a.right_vector(y, k));
  });
  std::string text;
  int shown = 0;
  for (int j : order) {
    const double v = a.right_vector(j, k);
    // The components come in falling magnitude, so the first small one ends the list. This test
    // precedes the count below, so the ellipsis appears only when a ninth component is still large
    // enough to show.
    if (std::fabs(v) < kSmallestComponent) break;
    if (shown == kComponentsShown) {
      text += " \u2026";
      break;
    }
    // The sign is written apart from the number, which is why the magnitude is printed below. A
    // later term gets a spaced plus or minus, a first one at most a bare minus.
    if (shown > 0)
      text += v < 0 ? " \u2212 " : " + ";
    else if (v < 0)
      text += "\u2212";
    text += number_text(std::fabs(v)) + " " + input.parameters[j].name;
    ++shown;
  }
  return text;
}

// For a finite analysis with rank below NADJ, which gives the table at least one row. With a
// non-finite analysis the singular values are empty and the loop would read past them.
void append_unresolvable(std::string& out, const SensitivityReportInput& input,
                         const SensitivityAnalysis& a) {
  append_element(
      out, "p",
      "The weighted scaled sensitivity matrix is singular: its smallest singular values are at "
      "or below " +
          number_text(kResolvableRatio) +
          " times the largest, so the correlation coefficients would be meaningless. The "
          "observations cannot resolve these combinations of relative parameter changes "
          "(change of each parameter divided by its scale):",
      " class=\"note\"");
  out.append("\n<table id=\"unresolvable\">\n");
  append_header_row(out, {"Singular value", "Relative to the largest", "Unresolvable combination"});
  // Singular values are in descending order, so those from index rank on are the ones at or below
  // the limit. With NADJ 5 and rank 3 the rows are k = 3 and 4, the same 2 that the summary
  // counts.
  for (int k = a.rank; k < a.nadj; ++k) {
    out.append("<tr>");
    append_cell(out, number_text(a.singular_values[k]));
    // If the largest value is 0, all are 0 and the quotient would be NaN; the ratio is then shown
    // as 0.
    append_cell(out, number_text(a.singular_values.front() > 0.0
                                     ? a.singular_values[k] / a.singular_values.front()
                                     : 0.0));
    append_cell(out, combination_text(input, a, k), true);
    out.append("</tr>\n");
  }
  out.append("</table>\n");
}

// Code 2 is the one for which set_raw_measures compares forward and backward quotients. Any code
// other than 0 and 2 is labelled forward.
const char* method_name(int isenmethod) {
  switch (isenmethod) {
    case 0:
      return "model";
    case 2:
      return "central";
    default:
      return "forward";
  }
}

// The parameters of INPUT and of the analysis are parallel, matched by index. The 13 headers and
// the 13 cells of a row are matched by position alone, so a new column must be added at the same
// place in both.
void append_quality_table(std::string& out, const SensitivityReportInput& input,
                          const SensitivityAnalysis& a) {
  out.append("<table id=\"quality\">\n");
  append_header_row(out, {"Parameter", "Group", "Method", "Value", "Scale", "css", "css / largest",
                          "Identifiability", "Zero sensitivities", "Largest 1% scaled sensitivity",
                          "at observation", "Forward/backward disagreement", "at observation"});
  for (int j = 0; j < a.nadj; ++j) {
    const ReportParameter& p = input.parameters[j];
    const ParameterQuality& q = a.parameters[j];
    out.append("<tr>");
    append_cell(out, p.name, true);
    append_cell(out, p.group, true);
    append_cell(out, method_name(p.isenmethod), true);
    append_cell(out, number_text(p.value));
    // The mark tells the reader that the scale is not the parameter's own magnitude. A parameter
    // that is not log-transformed, with value 0.001 and BSCAL 0.1, shows 0.1 with the mark.
    append_cell(out, number_text(q.scale) + (q.scale_is_bscal ? " (BSCAL)" : ""));
    append_cell(out, number_text(q.css));
    append_cell(out, number_text(q.css_ratio));
    append_cell(out, number_text(q.identifiability));
    append_cell(out, std::to_string(q.zero_sensitivities) + " of " + std::to_string(a.ndep));
    append_cell(out, number_text(q.one_percent));
    append_cell(out, observation_name(input, q.one_percent_observation), true);
    // NaN without an observation means that the disagreement was not computed, and gives a dash.
    // NaN with an observation comes from quotients that are not finite there, and stays visible as
    // a number text. A disagreement of 0 has no observation either, but is still shown as a
    // number.
    append_cell(out, std::isnan(q.disagreement) && q.disagreement_observation < 0
                         ? std::string("\u2014")
                         : number_text(q.disagreement));
    append_cell(out, observation_name(input, q.disagreement_observation), true);
    out.append("</tr>\n");
  }
  out.append("</table>\n");
}

void append_heading(std::string& out, std::string_view text) {
  append_element(out, "h2", text);
  out.push_back('\n');
}

void append_note(std::string& out, std::string_view text) {
  append_element(out, "p", text, " class=\"note\"");
  out.push_back('\n');
}

// A table of the kListedObservations largest VALUES (NaN last) with their
// groups and a second column.
void append_ranked_observations(std::string& out, std::string_view id,
                                const SensitivityReportInput& input,
                                const std::vector<double>& values, const char* value_header,
                                const std::vector<double>& second, const char* second_header) {
  // Indices are sorted rather than values, so that names, groups and SECOND can be looked up by
  // the same index. VALUES and SECOND must both have an entry for each observation listed.
  std::vector<int> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  const auto shown = std::min(order.size(), static_cast<std::size_t>(kListedObservations));
  // A comparison with NaN is false both ways, which would make NaN equal to all numbers and break
  // the ordering the sort requires. The second clause puts any number ahead of any NaN.
  auto larger = [&](int x, int y) {
    return values[x] > values[y] || (!std::isnan(values[x]) && std::isnan(values[y]));
  };
  // partial_sort is not stable, so ties are settled by the lower index. The values 0.2, NaN, 0.5,
  // 0.2 give the order 2, 0, 3, 1.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](int x, int y) { return larger(x, y) || (!larger(y, x) && x < y); });
  out.append("<table id=\"");
  out.append(id);
  out.append("\">\n");
  append_header_row(out, {"Observation", "Group", value_header, second_header});
  for (std::size_t r = 0; r < shown; ++r) {
    const int i = order[r];
    out.append("<tr>");
    append_cell(out, input.observations[i].name, true);
    append_cell(out, input.observations[i].group, true);
    append_cell(out, std::isnan(values[i]) ? std::string("\u2014") : number_text(values[i]));
    append_cell(out, number_text(second[i]));
    out.append("</tr>\n");
  }
  out.append("</table>\n");
}

// Works in two stages: without leverages one note replaces everything, and without Cook's
// distances the leverage table still stands. The reasons in F are set into a sentence after a
// colon and before a full stop, so they should be phrases without final punctuation.
void append_influence(std::string& out, const SensitivityReportInput& input,
                      const SensitivityAnalysis& a, const ObservationInfluence& f) {
  if (f.leverage.empty()) {
    append_note(out, "Leverages and Cook's distances are not computed: " + f.why_no_leverage + ".");
    return;
  }
  // The leverages sum to NADJ, so their mean is NADJ / NDEP. The factor 1.0 forces a
  // floating-point division: 5 parameters and 200 observations give 0.025, where integers would
  // give 0.
  append_note(out,
              "Leverage: how much an observation's own value pulls its fitted value, the "
              "diagonal of the hat matrix of the weighted sensitivities (from 0 to 1; they sum to "
              "the number of adjustable parameters, " +
                  std::to_string(a.nadj) +
                  " here, so an average observation has " + number_text(1.0 * a.nadj / a.ndep) +
                  "). The " + std::to_string(kListedObservations) + " largest:");
  append_ranked_observations(out, "leverage", input, f.leverage, "Leverage", f.weighted,
                             "Weighted residual");
  if (f.cooks.empty()) {
    append_note(out, "Cook's distances are not computed: " + f.why_no_cooks + ".");
    return;
  }
  append_note(out,
              "Cook's distance: how far the estimated parameters would move without the "
              "observation, from its weighted residual and its leverage at the values of the "
              "forward run (above 1 an observation dominates the fit). The " +
                  std::to_string(kListedObservations) + " largest:");
  append_ranked_observations(out, "cooks", input, f.cooks, "Cook's distance", f.leverage,
                             "Leverage");
}

}  // namespace

// Builds the whole page in memory and returns it; writing it out is left to the caller. ANALYSIS,
// INFLUENCE and GROUPS must belong to this INPUT, because their indices and sizes are used on it
// without checks.
std::string report_html_text(const std::string& title, const SensitivityReportInput& input,
                             const SensitivityAnalysis& analysis,
                             const ObservationInfluence& influence,
                             const std::vector<GroupShare>& groups) {
  std::string out;
  out.append(
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n");
  out.append("<meta charset=\"utf-8\"/>\n");
  append_element(out, "title", "Sensitivity report: " + title);
  out.append("\n<style>\n");
  out.append(kStyle);
  out.append("</style>\n</head>\n<body>\n");
  append_element(out, "h1", "Sensitivity report: " + title);
  out.push_back('\n');
  append_summary(out, input, analysis);

  append_heading(out, "Composite scaled sensitivities");
  append_note(out,
              "How much the observations as a whole say about each parameter: the root mean "
              "square of its dimensionless scaled sensitivities. Orange bars lie below 1% of the "
              "largest; the observations hardly inform those parameters.");
  append_css_chart(out, input, analysis);

  append_heading(out, "Dimensionless scaled sensitivities");
  // This only chooses the wording. append_dss_map is not told of the choice, so both must go by
  // the same limit; a count equal to the limit still gets the text for single observations.
  if (analysis.ndep > kLargestHeatMapRows) {
    append_note(out, "The " + std::to_string(analysis.ndep) +
                         " observations are aggregated by observation group (number of members "
                         "in brackets): each cell is the root mean square of the group's values.");
  } else {
    append_note(out,
                "Weighted sensitivity of each observation (rows) to each parameter (columns) "
                "times the parameter's scale; colours show the sign and the magnitude over three "
                "decades below the largest. Lines separate the observation groups; a cell shows "
                "its value under the pointer.");
  }
  append_dss_map(out, input, analysis);

  append_heading(out, "Objective function by observation group");
  append_note(out,
              "The sum of the weighted residuals squared of each group at the values of the "
              "forward run, and its share of the total (" + number_text(influence.phi) +
                  "). A group with a large share drives a fit; one with a tiny share hardly counts.");
  append_phi_chart(out, groups);
  append_heading(out, "Observations that matter");
  append_influence(out, input, analysis, influence);

  append_heading(out, "Parameter correlation coefficients");
  // The order of these tests matters. Correlations exist only for a finite analysis of full rank;
  // if they are missing although the analysis is finite, the rank is too low and the combinations
  // are listed. What remains is the non-finite case, which has no singular vectors to show.
  if (!analysis.correlations.empty()) {
    append_pcc_map(out, input, analysis);
    append_correlated_pairs(out, input, analysis);
  } else if (analysis.finite) {
    append_unresolvable(out, input, analysis);
  } else {
    append_note(out, "Not computed: some scaled sensitivities are not finite.");
  }

  append_heading(out, "Singular values");
  // Unlike the correlations, the singular values exist for a rank-deficient matrix too, so
  // finiteness is the only condition.
  if (analysis.finite) {
    append_note(out,
                "Singular values of the weighted scaled sensitivity matrix, largest first. "
                "Orange bars lie at or below the resolvable limit.");
    append_spectrum(out, analysis);
  } else {
    append_note(out, "Not computed: some scaled sensitivities are not finite.");
  }

  append_heading(out, "Quality of the sensitivities");
  append_note(out,
              "Identifiability: the share of each parameter in the resolvable singular vectors "
              "(1 fully resolved, 0 not at all). Zero sensitivities: observations that do not "
              "respond to the parameter. One-percent scaled sensitivity: the change of a "
              "simulated value, in its own units, for a 1% change of the parameter's scale. "
              "Disagreement (central differences): the largest difference between the forward "
              "and backward quotients over the observations, divided by the largest quotient of "
              "the parameter (so that a near-zero sensitivity raises no alarm); a sign of "
              "nonlinearity or of too few digits in the model output.");
  append_quality_table(out, input, analysis);
  // Must stay the last text appended, because a later section is placed by finding this ending.
  out.append(kReportPageEnd);
  return out;
}

}  // namespace kalvorin
