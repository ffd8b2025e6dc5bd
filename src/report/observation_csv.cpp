// Per-observation CSV files: residuals with their influence, and the
// unscaled sensitivities.
#include "report/observation_csv.h"

#include <limits>

#include "report/parallel_rows.h"
#include "report/report_file.h"
#include "report/report_number.h"

namespace kalvorin {
namespace {

// Writes two CSV files with one row per observation, in the order of input.observations, each row
// opening with the observation's name and group. The residual table is formatted on the calling
// thread and flushed as its text grows. The sensitivity table goes through
// append_rows_in_parallel, whose row callback touches only the string it is given. Both collect
// their text in a ReportFile and finish with close().
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void append_observation(std::string& out, const ReportObservation& o) {
  append_csv_field(out, o.name);
  out.push_back(',');
  append_csv_field(out, o.group);
}

double element_or_nan(const std::vector<double>& v, std::size_t i) {
  return i < v.size() ? v[i] : kNaN;
}

}  // namespace

void write_residuals_csv(RunContext& ctx, const std::string& name,
                         const SensitivityReportInput& input,
                         const ObservationInfluence& influence) {
  ReportFile file(ctx, name);
  std::string& out = file.text();
  out.append("observation,group,observed,simulated,residual,weighted_residual,leverage,cooks_d\n");
  for (std::size_t i = 0; i < input.observations.size(); ++i) {
    const ReportObservation& o = input.observations[i];
    append_observation(out, o);
    append_csv_number(out, o.observed);
    append_csv_number(out, o.simulated);
    // Residuals and weighted residuals are read unchecked, so influence must hold an entry for
    // each observation; leverage and cooks may be empty and then give NaN in each row.
    append_csv_number(out, influence.residuals[i]);
    append_csv_number(out, influence.weighted[i]);
    append_csv_number(out, element_or_nan(influence.leverage, i));
    append_csv_number(out, element_or_nan(influence.cooks, i));
    out.push_back('\n');
    file.flush_if_full();
  }
  file.close();
}

void write_sensitivities_csv(RunContext& ctx, const std::string& name,
                             const SensitivityReportInput& input) {
  const std::size_t ndep = input.observations.size();
  const std::size_t nadj = input.parameters.size();
  ReportFile file(ctx, name);
  std::string& out = file.text();
  append_parameter_names_header(out, "observation,group", input);
  append_rows_in_parallel(file, ndep, [&](std::string& text, std::size_t i) {
    append_observation(text, input.observations[i]);
    // The sensitivities lie parameter by parameter: with ndep = 3, parameter 1 of observation 2 is
    // element 1 * 3 + 2 = 5.
    for (std::size_t j = 0; j < nadj; ++j) append_csv_number(text, input.sensitivities[j * ndep + i]);
    text.push_back('\n');
  });
  file.close();
}

}  // namespace kalvorin
