// The report's entry point: compute, then replace the four files.
#include "report/sensitivity_report.h"

#include "input/text_util.h"
#include "platform/units.h"
#include "report/report_csv.h"
#include "report/report_html.h"
#include "report/sensitivity_analysis.h"

namespace kalvorin {

ReportFileNames report_file_names(const std::string& outname_root) {
  const std::string root = trim(outname_root);
  return {root + ".css.csv", root + ".dss.csv", root + ".pcc.csv", root + ".report.html"};
}

void write_sensitivity_report(const SensitivityReportInput& input,
                              const std::string& outname_root) {
  if (input.parameters.empty() || input.observations.empty()) return;
  const SensitivityAnalysis analysis = analyse_sensitivities(input);
  const ReportFileNames names = report_file_names(outname_root);
  write_css_csv(names.css, input, analysis);
  write_dss_csv(names.dss, input, analysis);
  if (analysis.correlations.empty()) {
    // A correlation file left by an earlier write would describe other sensitivities.
    if (file_exists(names.pcc)) file_delete(names.pcc);
  } else {
    write_pcc_csv(names.pcc, input, analysis);
  }
  write_report_html(names.html, trim(outname_root), input, analysis);
}

}  // namespace kalvorin
