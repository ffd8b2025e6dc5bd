// Numbers and headers of the report's tidy files (CSV for pandas, JSON):
// shortest round-trip text, and nothing for a number that does not exist.
#ifndef KALVORIN_REPORT_REPORT_NUMBER_H_
#define KALVORIN_REPORT_REPORT_NUMBER_H_

#include <string>
#include <string_view>

#include "report/sensitivity_report.h"

namespace kalvorin {

// ",value", or a lone "," when VALUE is NaN or infinite, so that pandas
// reads an empty field as missing.
void append_csv_number(std::string& out, double value);

// The JSON number, or null when VALUE is NaN or infinite.
void append_json_number(std::string& out, double value);

// A JSON string with its quotes and escapes.
void append_json_string(std::string& out, std::string_view text);

// FIRST, then every adjustable parameter's name as a CSV field, and the line end.
void append_parameter_names_header(std::string& out, std::string_view first,
                                   const SensitivityReportInput& input);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_REPORT_NUMBER_H_
