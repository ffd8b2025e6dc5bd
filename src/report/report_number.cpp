// Number and string text of the tidy report files.
#include "report/report_number.h"

#include <cmath>

#include "input/number_format.h"
#include "report/report_file.h"

namespace kalvorin {

// The comma comes first, so a row must already hold its leading field.
void append_csv_number(std::string& out, double value) {
  out.push_back(',');
  if (std::isfinite(value)) append_shortest(out, value);
}

void append_json_number(std::string& out, double value) {
  if (std::isfinite(value)) {
    append_shortest(out, value);
  } else {
    out.append("null");
  }
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    // They are copied unchanged, so TEXT should be UTF-8.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_parameter_names_header(std::string& out, std::string_view first,
                                   const SensitivityReportInput& input) {
  // FIRST is copied without CSV quoting, unlike the names.
  out.append(first);
  for (const ReportParameter& p : input.parameters) {
    out.push_back(',');
    append_csv_field(out, p.name);
  }
  out.push_back('\n');
}

}  // namespace kalvorin
