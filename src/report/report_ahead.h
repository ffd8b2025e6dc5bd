// The report's numbers and its smaller files, made before they are written:
// on a thread of their own while the program writes the sensitivity table and
// the "_su" file, which do not depend on them. Only the files' writing, in
// their order, is left for the end.
#ifndef KALVORIN_REPORT_REPORT_AHEAD_H_
#define KALVORIN_REPORT_REPORT_AHEAD_H_

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/run_context.h"
#include "report/group_shares.h"
#include "report/observation_influence.h"
#include "report/sensitivity_analysis.h"
#include "report/sensitivity_report.h"

namespace kalvorin {

// What the report computes, and the texts of its files other than those that
// grow with the observations (dss.csv, residuals.csv, sensitivities.csv and
// the binary Jacobian), which are formatted in bounded blocks as they are
// written.
struct PreparedReport {
  SensitivityAnalysis analysis;
  ObservationInfluence influence;
  std::vector<GroupShare> groups;
  std::string css;
  std::string pcc;  // empty when the correlations do not exist
  std::string groups_csv;
  std::string summary;
  std::string html;
};

// The whole preparation on the calling thread; stops as the analysis does.
// TITLE is the page's.
PreparedReport prepare_report(RunContext& ctx, const SensitivityReportInput& input,
                              const std::string& title);

// True when INPUT is large enough that preparing it ahead pays: a small
// report is made in less time than its threads take to start.
bool worth_preparing_ahead(const SensitivityReportInput& input);

// The preparation started on a thread at construction. INPUT (and what its
// spans show) must outlive this object and stay unchanged.
class ReportAhead {
 public:
  // OUTNAME_ROOT names the report as in write_sensitivity_report.
  ReportAhead(Env& env, const SensitivityReportInput& input, const std::string& outname_root);
  // Waits for the thread, which gives up between its steps.
  ~ReportAhead();
  ReportAhead(const ReportAhead&) = delete;
  ReportAhead& operator=(const ReportAhead&) = delete;

  // The prepared report once the thread is done. Where the thread could not
  // finish (no thread, memory, a decomposition that does not converge), the
  // preparation is made again here, so that any stop happens now and
  // through CTX, as without the thread.
  PreparedReport take(RunContext& ctx);

 private:
  void prepare();

  RunContext scratch_;  // the thread's own: nothing is written through it
  const SensitivityReportInput& input_;
  const std::string title_;
  std::atomic<bool> give_up_{false};
  std::optional<PreparedReport> prepared_;
  std::thread thread_;
};

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_AHEAD_H_
