// The report's entry point: compute, then replace the files.
#include "report/sensitivity_report.h"

#include "base/text_util.h"
#include "platform/units.h"
#include "report/group_shares.h"
#include "report/jacobian_binary.h"
#include "report/observation_csv.h"
#include "report/report_csv.h"
#include "report/report_html.h"
#include "report/sensitivity_analysis.h"
#include "report/summary_json.h"

namespace kalvorin {

// The root is trimmed once for every name, so "  run1 " gives "run1.css.csv". The strings fill
// ReportFileNames by position, in the order its members are declared; a new member needs its
// suffix at the same place here.
ReportFileNames report_file_names(const std::string& outname_root) {
  const std::string root = trim(outname_root);
  return {root + ".css.csv",       root + ".dss.csv",       root + ".pcc.csv",
          root + ".report.html",   root + ".residuals.csv", root + ".groups.csv",
          root + ".sensitivities.csv", root + ".jcb",       root + ".summary.json"};
}

void write_sensitivity_report(RunContext& ctx, const SensitivityReportInput& input,
                              const std::string& outname_root) {
  // Returns before touching the disk, so files of an earlier report stay as they are.
  if (input.parameters.empty() || input.observations.empty()) return;
  const SensitivityAnalysis analysis = analyse_sensitivities(ctx, input);
  const ReportFileNames names = report_file_names(outname_root);
  write_css_csv(ctx, names.css, input, analysis);
  write_dss_csv(ctx, names.dss, input, analysis);
  // No correlations exist when the weighted sensitivities are singular or not finite.
  if (analysis.correlations.empty()) {
    // A correlation file left by an earlier write would describe other sensitivities.
    if (ctx.env().file_exists(names.pcc)) ctx.env().file_delete(names.pcc);
  } else {
    write_pcc_csv(ctx, names.pcc, input, analysis);
  }
  // Order matters: the influence is computed from the analysis and the group shares from the
  // influence, and the summary and the page take all three.
  const ObservationInfluence influence = observation_influence(ctx, input, analysis);
  const std::vector<GroupShare> groups = group_shares(ctx, input, influence);
  write_residuals_csv(ctx, names.residuals, input, influence);
  write_groups_csv(ctx, names.groups, input, groups);
  write_sensitivities_csv(ctx, names.sensitivities, input);
  write_jacobian_binary(ctx, names.jacobian, input);
  write_summary_json(ctx, names.summary, input, analysis, influence, groups);
  // Takes the trimmed root itself besides the file name, as the page's title names it.
  write_report_html(ctx, names.html, trim(outname_root), input, analysis, influence, groups);
}

}  // namespace kalvorin
