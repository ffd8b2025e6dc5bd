// The report prepared ahead of its writing.
#include "report/report_ahead.h"

#include <exception>
#include <system_error>
#include <utility>

#include "base/text_util.h"
#include "platform/process.h"
#include "report/observation_csv.h"
#include "report/report_csv.h"
#include "report/report_html.h"
#include "report/summary_json.h"

namespace kalvorin {
namespace {

// The steps after the analysis; false when GIVE_UP was set on the way.
bool prepare_from_analysis(RunContext& ctx, const SensitivityReportInput& input,
                           const std::string& title, const std::atomic<bool>& give_up,
                           PreparedReport& r) {
  r.css = css_csv_text(input, r.analysis);
  if (!r.analysis.correlations.empty()) r.pcc = pcc_csv_text(input, r.analysis);
  if (give_up) return false;
  r.influence = observation_influence(ctx, input, r.analysis);
  if (give_up) return false;
  r.groups = group_shares(ctx, input, r.influence);
  if (give_up) return false;
  r.groups_csv = groups_csv_text(input, r.groups);
  r.summary = summary_json_text(input, r.analysis, r.influence, r.groups);
  if (give_up) return false;
  r.html = report_html_text(title, input, r.analysis, r.influence, r.groups);
  return true;
}

}  // namespace

bool worth_preparing_ahead(const SensitivityReportInput& input) {
  constexpr std::size_t kFewestSensitivities = 1 << 16;
  return input.parameters.size() * input.observations.size() >= kFewestSensitivities;
}

PreparedReport prepare_report(RunContext& ctx, const SensitivityReportInput& input,
                              const std::string& title) {
  PreparedReport r;
  r.analysis = analyse_sensitivities(ctx, input);
  const std::atomic<bool> never{false};
  prepare_from_analysis(ctx, input, title, never, r);
  return r;
}

ReportAhead::ReportAhead(Env& env, const SensitivityReportInput& input,
                         const std::string& outname_root)
    : scratch_(env), input_(input), title_(trim(outname_root)) {
  try {
    thread_ = std::thread([this] { prepare(); });
  } catch (const std::system_error&) {
    // No thread: take() prepares the report itself.
  }
}

ReportAhead::~ReportAhead() {
  give_up_ = true;
  if (thread_.joinable()) thread_.join();
}

void ReportAhead::prepare() {
  os::lower_thread_priority();
  try {
    // The analysis's only stop (a decomposition that does not converge) is
    // left to take(); with the input's shapes checked, the other routines
    // have nothing to report.
    std::optional<SensitivityAnalysis> analysis =
        analyse_sensitivities_if_converged(scratch_, input_);
    if (!analysis || give_up_) return;
    PreparedReport r;
    r.analysis = std::move(*analysis);
    if (prepare_from_analysis(scratch_, input_, title_, give_up_, r)) prepared_ = std::move(r);
  } catch (...) {
    // Memory, say: take() makes the report again and meets the failure there.
    prepared_.reset();
  }
}

PreparedReport ReportAhead::take(RunContext& ctx) {
  if (thread_.joinable()) thread_.join();
  if (prepared_) {
    PreparedReport r = std::move(*prepared_);
    prepared_.reset();
    return r;
  }
  return prepare_report(ctx, input_, title_);
}

}  // namespace kalvorin
