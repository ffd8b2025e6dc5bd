// The summary file: one JSON object, indented for reading.
#include "report/summary_json.h"

#include <cmath>

#include "report/report_file.h"
#include "report/report_number.h"

namespace kalvorin {
namespace {

// Leaves the line open after the colon, so the caller must append exactly one value and then the
// separator.
void append_key(std::string& out, std::string_view indent, std::string_view key) {
  out.append(indent);
  append_json_string(out, key);
  out.append(": ");
}

// LAST drops the comma, since JSON allows none before a closing brace; the caller has to set it on
// the final member of an object and nowhere else.
void append_number_member(std::string& out, std::string_view indent, std::string_view key,
                          double value, bool last = false) {
  append_key(out, indent, key);
  append_json_number(out, value);
  out.append(last ? "\n" : ",\n");
}

void append_integer_member(std::string& out, std::string_view indent, std::string_view key,
                           int value, bool last = false) {
  append_key(out, indent, key);
  out.append(std::to_string(value));
  out.append(last ? "\n" : ",\n");
}

void append_string_member(std::string& out, std::string_view indent, std::string_view key,
                          std::string_view value, bool last = false) {
  append_key(out, indent, key);
  append_json_string(out, value);
  out.append(last ? "\n" : ",\n");
}

}  // namespace

// Starts from 0 and compares strictly, so a zero is never chosen and the first of equal magnitudes
// wins. For dss (1, 0, -8) the best index goes 0, then 2, and 2 is returned.
int largest_dss_observation(const SensitivityAnalysis& analysis, int j) {
  int best = -1;
  double largest = 0.0;
  for (int i = 0; i < analysis.ndep; ++i) {
    const double v = std::fabs(analysis.dss_at(i, j));
    // A NaN already fails the comparison. The finite test is there for infinity, which would
    // otherwise win and shut out every later value.
    if (v > largest && std::isfinite(v)) {
      largest = v;
      best = i;
    }
  }
  return best;
}

// Parameters and observations are matched by position: entry j of input.parameters must describe
// the same parameter as analysis.parameters[j], and a dss row i the same observation as
// input.observations[i].
void write_summary_json(RunContext& ctx, const std::string& name,
                        const SensitivityReportInput& input, const SensitivityAnalysis& analysis,
                        const ObservationInfluence& influence,
                        const std::vector<GroupShare>& groups) {
  ReportFile file(ctx, name);
  std::string& out = file.text();
  out.append("{\n");
  append_number_member(out, "  ", "phi", influence.phi);
  out.append("  \"groups\": [");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // The separator goes before each element, not after it, so no comma trails the last one and an
    // empty list still closes as a valid array.
    out.append(g == 0 ? "\n    {\n" : ",\n    {\n");
    append_string_member(out, "      ", "group", groups[g].name);
    append_integer_member(out, "      ", "observations", groups[g].observations);
    append_number_member(out, "      ", "phi", groups[g].phi, true);
    out.append("    }");
  }
  out.append("\n  ],\n");
  // Infinite for a matrix with a zero singular value: null, like any
  // number that does not exist.
  append_number_member(out, "  ", "condition_number", analysis.condition_number);
  // The rank is an int and cannot carry a NaN the way the double members can, so analysis that is
  // not finite needs its own branch to write null.
  if (analysis.finite) {
    append_integer_member(out, "  ", "rank", analysis.rank);
  } else {
    append_key(out, "  ", "rank");
    out.append("null,\n");
  }
  out.append("  \"parameters\": [");
  for (int j = 0; j < analysis.nadj; ++j) {
    const ReportParameter& p = input.parameters[j];
    const ParameterQuality& q = analysis.parameters[j];
    out.append(j == 0 ? "\n    {\n" : ",\n    {\n");
    append_string_member(out, "      ", "parameter", p.name);
    append_string_member(out, "      ", "group", p.group);
    append_number_member(out, "      ", "value", p.value);
    append_number_member(out, "      ", "scale", q.scale);
    append_number_member(out, "      ", "css", q.css);
    append_number_member(out, "      ", "identifiability", q.identifiability);
    append_key(out, "      ", "largest_dss_observation");
    const int i = largest_dss_observation(analysis, j);
    // The key is already written, so both branches must supply a value. The -1 for a parameter
    // without any usable sensitivity must not reach the index into observations. This is the
    // object's final member, hence no comma.
    if (i < 0) {
      out.append("null\n");
    } else {
      append_json_string(out, input.observations[i].name);
      out.push_back('\n');
    }
    out.append("    }");
  }
  out.append("\n  ]\n}\n");
  file.close();
}

}  // namespace kalvorin
