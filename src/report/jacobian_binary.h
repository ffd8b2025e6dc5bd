// The Jacobian in the binary matrix layout that the PEST family of tools
// and pyEMU's Matrix.from_binary read.
#ifndef KALVORIN_REPORT_JACOBIAN_BINARY_H_
#define KALVORIN_REPORT_JACOBIAN_BINARY_H_

#include <string>

#include "report/sensitivity_report.h"

namespace kalvorin {

// Little-endian throughout: the 32-bit integers -NADJ, -NDEP and the count
// of non-zero elements; per non-zero element, in column order, the 32-bit
// position row + (column - 1) * NDEP (from 1) and the 64-bit value; then
// the parameter names in 12-character fields and the observation names in
// 20-character fields, blank-padded. Rows are observations, columns the
// adjustable parameters; the values are the unscaled sensitivities. A
// Jacobian too large for 32-bit positions is left out with a warning.
void write_jacobian_binary(RunContext& ctx, const std::string& name,
                           const SensitivityReportInput& input);

}  // namespace kalvorin

#endif  // KALVORIN_REPORT_JACOBIAN_BINARY_H_
