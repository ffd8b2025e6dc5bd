// The sensitivity table, the "_su" file and the BSCAL note.
#include "sensitivity/sensitivity_output.h"

#include <algorithm>
#include <cmath>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "base/thread_pool.h"
#include "dx/dx_files.h"
#include "input/number_format.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

// Lays a matrix of sensitivities out as fixed-width text: a table on the main output unit, a "_su"
// file on a unit of its own, and a note naming parameters scaled by BSCAL. Both layouts run
// dependents down and parameters across, split the parameters into blocks of columns and cut each
// block into chunks of rows, so a single job number tells which piece to format. The "_su" step
// goes open, write, close, and a failure in any of them ends here, where the error text is set
// before it is printed and the run is stopped.
[[noreturn]] void stop_for_su_file(RunContext& ctx, int iout, const std::string& what,
                                   const std::string& file) {
  set_error_text(ctx, "ERROR: Cannot " + what +
                          " the data-exchange file of unscaled sensitivities \"" + file +
                          "\" (SEN_UEV_DX_SU_FILE)");
  write_line(ctx, iout, "");
  UTL_PRINT_ERROR_TEXT(ctx, iout);
  UTL_STOP(ctx);
}

}  // namespace

void SEN_UEV_WRITESENTABLE(RunContext& ctx, int iout, std::string_view title, int ncols,
                           const SensitivityProblem& problem,
                           const SensitivityMatrix& sensitivities, unsigned threads) {
  const int ndep = problem.ndep();
  const int nadj = problem.nadj();
  const std::vector<std::string>& dependent_names = problem.dependent_names;
  // This has to come before the division by NCOLS below.
  if (ncols < 1) {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               " *** Programmer error: NCOLS<1 in call to SEN_UEV_WRITESENTABLE - Stopping");
    UTL_STOP(ctx);
  }
  // Rounds nadj / ncols up, but gives one block even without parameters: 9 by 7 is 8.9 / 7 = 1.27,
  // so 2 blocks; 7 by 7 is 0.99, so 1; 0 by 7 is just below zero, cut to 0, so 1.
  const int blocks = static_cast<int>((nadj - 0.1) / ncols) + 1;
  // Each block of columns is cut into chunks of rows, formatted side by side
  // and written in order; the first chunk of a block carries its heading.
  const std::size_t rows = static_cast<std::size_t>(std::max(ndep, 0));
  // A row takes 28 characters for number, name and spacing, 14 per column and a newline; 30 covers
  // the fixed part.
  const std::size_t chunk_rows = rows_per_block(30 + 14 * static_cast<std::size_t>(ncols));
  // At least one chunk, because chunk 0 carries the heading and a table without rows still gets
  // one.
  const std::size_t chunks = std::max<std::size_t>(1, (rows + chunk_rows - 1) / chunk_rows);
  // May run on several threads at once, so it only reads what it captures and appends to the
  // string it is given. Jobs go through all chunks of a block before the next block: with 3
  // chunks, n = 4 is block 2, chunk 1.
  auto format = [&](std::size_t n, std::string& line) {
    const int b = static_cast<int>(n / chunks) + 1;
    const std::size_t chunk = n % chunks;
    const int first = (b - 1) * ncols + 1;
    const int last = std::min(b * ncols, nadj);
    if (chunk == 0) {
      line += '\n';
      line += " ";
      line += title;
      line += "\n\n";
      line.append(18, ' ').append(" PARAMETER:");
      for (int k = first; k <= last; ++k) line.append("  ").append(fit(problem.name_of(k), 12));
      line += '\n';
      line.append(" OBS #  OBSERVATION ").append(9, '-');
      for (int k = first; k <= last; ++k) line.append("  ").append(12, '-');
      line += '\n';
    }
    // The last chunk is usually short, so its end is held to the row count; with no rows the loop
    // below does not run.
    const int j_end = static_cast<int>(std::min(rows, (chunk + 1) * chunk_rows));
    for (int j = static_cast<int>(chunk * chunk_rows) + 1; j <= j_end; ++j) {
      line += ' ';
      append_I(line, j, 5);
      line.append("  ");
      append_fit(line, dependent_names[j - 1], 20);
      for (int k = first; k <= last; ++k) {
        line.append("  ");
        // The matrix keeps one row per parameter, so a printed line takes one entry from each of
        // several matrix rows.
        append_G(line, sensitivities(k, j), 12, 5);
      }
      line += '\n';
    }
  };
  BlockedLines out(ctx.units, iout);
  format_blocks_in_order(
      static_cast<std::size_t>(blocks) * chunks, format,
      [&](std::string& text) { out.append_lines(text); }, threads);
}

bool SEN_UEV_DX_WRITE_SU(RunContext& ctx, int iu, const SensitivityProblem& problem,
                         const SensitivityMatrix& sensitivities,
                         const std::vector<int>& symbols, unsigned threads) {
  const int ndep = problem.ndep();
  const int nadj = problem.nadj();
  const std::vector<std::string>& dependent_names = problem.dependent_names;
  // Without parameters nothing is written, not even a heading, and that counts as success; the
  // table does print its heading in this case.
  if (nadj < 1) return true;
  // As in the table: chunks of rows of each block, formatted side by side.
  const int su_blocks = (nadj + kSuBlockColumns - 1) / kSuBlockColumns;
  const std::size_t rows = static_cast<std::size_t>(std::max(ndep, 0));
  const std::size_t chunk_rows =
      rows_per_block(40 + 26 * static_cast<std::size_t>(std::min(nadj, kSuBlockColumns)));
  const std::size_t chunks = std::max<std::size_t>(1, (rows + chunk_rows - 1) / chunk_rows);
  auto format = [&](std::size_t n, std::string& line) {
    // Blocks count from 0 here: with 501 parameters, block 1 has first = 501 and last = min(1000,
    // 501) = 501.
    const int first = static_cast<int>(n / chunks) * kSuBlockColumns + 1;
    const std::size_t chunk = n % chunks;
    const int last = std::min(first + kSuBlockColumns - 1, nadj);
    if (chunk == 0) {
      line.append(" \"OBSERVATION NAME\" \"PLOT SYMBOL\"");
      for (int k = first; k <= last; ++k) {
        line.append(" \"").append(fit(problem.name_of(k), 12)).append("\"");
      }
      line += '\n';
    }
    const int j_end = static_cast<int>(std::min(rows, (chunk + 1) * chunk_rows));
    for (int j = static_cast<int>(chunk * chunk_rows) + 1; j <= j_end; ++j) {
      line += ' ';
      append_fit(line, dependent_names[j - 1], 20);
      line += ' ';
      // SYMBOLS must hold at least ndep entries, in the order of the dependents.
      append_I(line, symbols[j - 1], 6);
      line.append(5, ' ');
      for (int k = first; k <= last; ++k) {
        line += ' ';
        append_G(line, sensitivities(k, j), 25, 16);
      }
      line += '\n';
    }
  };
  BlockedLines out(ctx.units, iu);
  format_blocks_in_order(
      static_cast<std::size_t>(su_blocks) * chunks, format,
      [&](std::string& text) { out.append_lines(text); }, threads);
  return out.flush();
}

void SEN_UEV_DX_SU_FILE(RunContext& ctx, DxRegistry& dx, std::string_view outname, int iout,
                        const SensitivityProblem& problem, const SensitivityMatrix& sensitivities,
                        const std::vector<int>& plotsymbols) {
  const std::string file = dx_file_name(outname, kUnscaledSensitivitiesExtension);
  const int iu = UTL_DX_OPEN(ctx, dx, outname, kUnscaledSensitivitiesExtension, "REPLACE");
  if (iu <= 0) stop_for_su_file(ctx, iout, "open", file);
  const bool written = SEN_UEV_DX_WRITE_SU(ctx, iu, problem, sensitivities, plotsymbols);
  // The unit is closed even after a failed write, and both results are tested only afterwards, so
  // the stop comes after the close.
  const bool complete = UTL_DX_CLOSE(ctx, dx, kUnscaledSensitivitiesExtension);
  if (!written || !complete) stop_for_su_file(ctx, iout, "write", file);
}

void SEN_UEV_BSCALNOTE(RunContext& ctx, int iout, const SensitivityProblem& problem) {
  std::vector<std::string> listed;
  for (int i : problem.iptr) {
    // iptr holds positions from 1 in the full parameter list, while the vectors indexed here count
    // from 0.
    const auto at = static_cast<std::size_t>(i - 1);
    // The comparison is strict: a BSCAL equal to |value| is not listed, while a value of 0 is
    // listed for any positive BSCAL.
    if (problem.ln[at] < 1 && problem.bscal[at] > std::fabs(problem.values[at]))
      listed.push_back(problem.parameter_names[at]);
  }
  if (listed.empty()) {
    if (ctx.VERBOSE > 3) write_line(ctx, iout, " No parameter will use BSCAL for scaling");
    return;
  }
  write_line(ctx, iout, "");
  write_line(ctx, iout, " FOR SCALING OF THE SENSITIVITIES, B IS REPLACED BY");
  write_line(ctx, iout, " BSCAL (THE ALTERNATE SCALING FACTOR) FOR PARAMETER(S):");
  // Six names to a line, so 7 names give a line of six and a line of one.
  for (std::size_t first = 0; first < listed.size(); first += 6) {
    std::string line = "   ";
    for (std::size_t n = first; n < std::min(first + 6, listed.size()); ++n) {
      line += "  " + fit(listed[n], 12);
    }
    write_line(ctx, iout, line);
  }
}

}  // namespace kalvorin
