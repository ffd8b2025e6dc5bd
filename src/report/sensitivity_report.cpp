// The report's entry point: compute, then replace the files.
#include "report/sensitivity_report.h"

#include "base/text_util.h"
#include "platform/units.h"
#include "report/group_shares.h"
#include "report/jacobian_binary.h"
#include "report/observation_csv.h"
#include "report/report_ahead.h"
#include "report/report_csv.h"
#include "report/report_file.h"
#include "report/report_html.h"
#include "report/sensitivity_analysis.h"
#include "report/summary_json.h"

namespace kalvorin {

ReportFileNames report_file_names(const std::string& outname_root) {
  const std::string root = trim(outname_root);
  return {root + ".css.csv",       root + ".dss.csv",       root + ".pcc.csv",
          root + ".report.html",   root + ".residuals.csv", root + ".groups.csv",
          root + ".sensitivities.csv", root + ".jcb",       root + ".summary.json"};
}

void write_sensitivity_report(RunContext& ctx, const SensitivityReportInput& input,
                              const std::string& outname_root, ReportAhead* ahead) {
  if (input.parameters.empty() || input.observations.empty()) return;
  const PreparedReport report =
      ahead != nullptr ? ahead->take(ctx) : prepare_report(ctx, input, trim(outname_root));
  const ReportFileNames names = report_file_names(outname_root);
  write_report_file(ctx, names.css, report.css);
  write_dss_csv(ctx, names.dss, input, report.analysis);
  if (report.analysis.correlations.empty()) {
    // A correlation file left by an earlier write would describe other sensitivities.
    if (ctx.env().file_exists(names.pcc)) ctx.env().file_delete(names.pcc);
  } else {
    write_report_file(ctx, names.pcc, report.pcc);
  }
  write_residuals_csv(ctx, names.residuals, input, report.influence);
  write_report_file(ctx, names.groups, report.groups_csv);
  write_sensitivities_csv(ctx, names.sensitivities, input);
  write_jacobian_binary(ctx, names.jacobian, input);
  write_report_file(ctx, names.summary, report.summary);
  write_report_file(ctx, names.html, report.html);
}

}  // namespace kalvorin
