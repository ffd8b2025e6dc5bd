// The three CSV files of the sensitivity report. Numbers are written in
// their shortest round-trip form, always with a decimal point.
#ifndef KALVORIN_REPORT_REPORT_CSV_H_
#define KALVORIN_REPORT_REPORT_CSV_H_

#include <string>

#include "base/thread_pool.h"
#include "report/sensitivity_analysis.h"

namespace kalvorin {

// parameter,group,value,scale,css,css_ratio,identifiability,zero_sensitivities
std::string css_csv_text(const SensitivityReportInput& input, const SensitivityAnalysis& analysis);

// observation,group, then the parameter names; one row per observation,
// formatted on THREADS threads (the same bytes for any number).
void write_dss_csv(RunContext& ctx, const std::string& name, const SensitivityReportInput& input,
                   const SensitivityAnalysis& analysis, unsigned threads = format_threads());

// parameter, then the parameter names; the correlation matrix.
// requires: the correlations exist.
std::string pcc_csv_text(const SensitivityReportInput& input, const SensitivityAnalysis& analysis);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_CSV_H_
