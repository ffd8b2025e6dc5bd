// Residuals, weighted residuals and the residual table.
#include "dependents/residuals.h"

#include "base/text_util.h"
#include "dependents/dependent_tables.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Puts TEXT into LINE from column COLUMN (1-based), padding with blanks.
void put_at(std::string& line, std::size_t column, std::string_view text) {
  // COLUMN must be at least 1, as column - 1 is unsigned. With "OBSERVATION" put at column 2 the
  // line is 12 long; a text for column 26 first pads it to 25.
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  // At the end of the line nothing is replaced and the text is appended; further left it
  // overwrites what stands there without shifting the rest.
  line.replace(column - 1, std::min(text.size(), line.size() - (column - 1)), text);
}

}  // namespace

// OBSERVED sets the number of observations, so SIMULATED must hold at least as many values. Both
// results are resized here, and what they held before is lost.
void DEP_UEV_RESIDUALS(RunContext& ctx, const std::vector<double>& observed,
                       const std::vector<double>& simulated, const CDMATRIX& ws,
                       std::vector<double>& residuals, std::vector<double>& weighted) {
  const int ndep = static_cast<int>(observed.size());
  residuals.assign(ndep, 0.0);
  for (int i = 0; i < ndep; ++i) residuals[i] = observed[i] - simulated[i];
  weighted.assign(ndep, 0.0);
  // Without observations WS may be an empty matrix, so the product is skipped.
  if (ndep > 0) UTL_MATMULVEC_SUB_CDM_ODV_D(ctx, ndep, ws, residuals, weighted);
}

// NAMES sets the number of rows; the four value vectors must be at least as long.
void DEP_UEV_WRITERESIDUALS(RunContext& ctx, int iout, const std::vector<std::string>& names,
                            const std::vector<double>& observed,
                            const std::vector<double>& simulated,
                            const std::vector<double>& residuals,
                            const std::vector<double>& weighted) {
  const std::size_t ndep = names.size();
  write_line(ctx, iout, "");
  write_line(ctx, iout, "");
  write_line(ctx, iout,
             " OBSERVED AND MODEL-CALCULATED VALUES, WITH RESIDUALS AND WEIGHTED RESIDUALS:");
  write_line(ctx, iout, "");
  std::string header;
  put_at(header, 2, "OBSERVATION");
  put_at(header, 26, "OBSERVED");
  put_at(header, 39, "MODEL-CALC.");
  put_at(header, 68, "WEIGHTED");
  write_line(ctx, iout, header);
  header.clear();
  put_at(header, 5, "NAME");
  put_at(header, 27, "VALUE");
  put_at(header, 41, "VALUE");
  put_at(header, 54, "RESIDUAL");
  put_at(header, 68, "RESIDUAL");
  write_line(ctx, iout, header);
  // Matches the rows below: a blank, 20 columns of name and four times two blanks and a 12-wide
  // number, 77 columns in all. A change of one width needs the same change in the header columns,
  // here and in the row.
  const std::string dashes = "  " + std::string(12, '-');
  write_line(ctx, iout, " " + std::string(20, '-') + dashes + dashes + dashes + dashes);

  double sum = 0.0;
  for (std::size_t i = 0; i < ndep; ++i) {
    std::string line = " " + fit(names[i], kDependentNameLength);
    for (double value : {observed[i], simulated[i], residuals[i], weighted[i]}) {
      line += "  ";
      line += edit_G(value, 12, 5);
    }
    write_line(ctx, iout, line);
    // Weighted residuals 0.5, -1 and 0 add up to 0.25 + 1 + 0 = 1.25.
    sum += weighted[i] * weighted[i];
  }
  write_line(ctx, iout, "");
  write_line(ctx, iout, " SUM OF SQUARED, WEIGHTED RESIDUALS = " + edit_G(sum, 12, 5));
}

}  // namespace kalvorin
