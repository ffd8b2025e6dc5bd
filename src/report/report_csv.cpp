// CSV files of the sensitivity report.
#include "report/report_csv.h"

#include <algorithm>

#include "input/number_format.h"
#include "report/report_file.h"
#include "report/report_number.h"

namespace kalvorin {
namespace {

// The comma goes before the value, so the row must already hold its first field, and no row ends
// in a stray comma.
void append_number(std::string& out, double value) {
  out.push_back(',');
  append_shortest(out, value);
}

// A file of the header FIRST,names and ROWS rows written by APPEND_ROW.
template <typename AppendRow>
void write_rows(RunContext& ctx, const std::string& name, std::string_view first,
                const SensitivityReportInput& input, int rows, AppendRow&& append_row,
                unsigned threads = format_threads()) {
  ReportFile file(ctx, name);
  std::string& out = file.text();
  append_parameter_names_header(out, first, input);
  // Chunks of rows formatted side by side, written in their order.
  const std::size_t count = static_cast<std::size_t>(std::max(rows, 0));
  // The argument grows with the row's width, counting the two leading columns: 3 parameters give
  // 24 * 5 = 120.
  const std::size_t chunk_rows = rows_per_block(24 * (input.parameters.size() + 2));
  // Rounds up so that a partial last chunk is still written: with 3000 rows per chunk, 20000 rows
  // give 22999 / 3000 = 7 chunks. No rows give no chunks, which leaves just the header.
  format_blocks_in_order((count + chunk_rows - 1) / chunk_rows,
                         [&](std::size_t chunk, std::string& text) {
                           const std::size_t end = std::min(count, (chunk + 1) * chunk_rows);
                           for (std::size_t r = chunk * chunk_rows; r < end; ++r) {
                             // Chunks may be formatted at the same time, so append_row may write
                             // to the text it is given but must only read what it shares with
                             // other rows.
                             append_row(text, static_cast<int>(r));
                             text.push_back('\n');
                           }
                         },
                         [&](std::string& text) {
                           out.append(text);
                           file.flush_if_full();
                         },
                         threads);
  // Needed on the normal path: the last rows are usually still in the buffer, and the destructor
  // would drop them.
  file.close();
}

}  // namespace

// Index j pairs the two parameter lists, so both need at least nadj entries in the same order.
std::string css_csv_text(const SensitivityReportInput& input, const SensitivityAnalysis& analysis) {
  std::string out;
  out.append("parameter,group,value,scale,css,css_ratio,identifiability,zero_sensitivities\n");
  for (int j = 0; j < analysis.nadj; ++j) {
    const ReportParameter& p = input.parameters[j];
    const ParameterQuality& q = analysis.parameters[j];
    append_csv_field(out, p.name);
    out.push_back(',');
    append_csv_field(out, p.group);
    append_number(out, p.value);
    append_number(out, q.scale);
    append_number(out, q.css);
    append_number(out, q.css_ratio);
    append_number(out, q.identifiability);
    out.push_back(',');
    // A count, so it bypasses append_number, which would give it a decimal point.
    out.append(std::to_string(q.zero_sensitivities));
    out.push_back('\n');
  }
  return out;
}

void write_dss_csv(RunContext& ctx, const std::string& name, const SensitivityReportInput& input,
                   const SensitivityAnalysis& analysis, unsigned threads) {
  // Row i pairs observation i with row i of the scaled sensitivities, so the input needs at least
  // ndep observations.
  write_rows(
      ctx, name, "observation,group", input, analysis.ndep,
      [&](std::string& out, int i) {
        append_csv_field(out, input.observations[i].name);
        out.push_back(',');
        append_csv_field(out, input.observations[i].group);
        for (int j = 0; j < analysis.nadj; ++j) append_number(out, analysis.dss_at(i, j));
      },
      threads);
}

std::string pcc_csv_text(const SensitivityReportInput& input, const SensitivityAnalysis& analysis) {
  std::string out;
  append_parameter_names_header(out, "parameter", input);
  for (int j = 0; j < analysis.nadj; ++j) {
    append_csv_field(out, input.parameters[j].name);
    // Writes the full square, both triangles and the diagonal, with columns in the order of the
    // rows.
    for (int k = 0; k < analysis.nadj; ++k) append_number(out, analysis.correlation(j, k));
    out.push_back('\n');
  }
  return out;
}

}  // namespace kalvorin
