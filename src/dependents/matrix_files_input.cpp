// The MATRIX_FILES block and the variance-covariance matrices it names.
#include "dependents/matrix_files_input.h"

#include <string>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/block_reader.h"
#include "input/filters.h"
#include "input/number_format.h"
#include "input/words.h"
#include "matrix/cd_matrix_writer.h"
#include "matrix/matrix_files.h"
#include "matrix/symmetry.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

namespace {

// Collects the covariance matrices by walking the block's entries and opening one file at a time,
// until the requested number has been read. Each matrix goes straight into its slot of the result,
// is tested for symmetry and is then printed if the verbosity or a blank name calls for it.
// Failures go through one helper that stores the message in the context before printing it, so the
// text can still be read there after the stop.
[[noreturn]] void stop_with_error_text(RunContext &ctx, int iout, const std::string &text) {
  set_error_text(ctx, text);
  UTL_PRINT_ERROR_TEXT(ctx, iout);
  UTL_STOP(ctx);
}

}  // namespace

std::vector<CDMATRIX> BAS_INI_MATRIXFILES(RunContext &ctx, int inunit, int iout, int ncovmat) {
  // The slots exist from the start, and nread is both the count so far and the index of the next
  // slot.
  std::vector<CDMATRIX> covmats(ncovmat);
  write_line(ctx, iout, "");
  write_line(ctx, iout, " MATRICES");

  auto [head, tail, nentries] = UTL_READBLOCK(
      ctx,
      {.label = "MATRIX_FILES", .inunit = inunit, .iout = iout, .keyitem = "MATRIXFILE"});
  if (nentries == 0) {
    stop_with_error_text(ctx, iout, "No matrix files found in MATRIX_FILES input block");
  }

  int nread = 0;
  // Both loops also end at ncovmat: later files are not opened, and surplus matrices in the
  // current file stay unread.
  for (int k = 1; k <= nentries && nread < ncovmat; ++k) {
    std::string file;
    // Set afresh for every entry, so an entry without NMATRICES reads one matrix and does not
    // inherit the count before it.
    int nmatrices = 1;
    UTL_FILTER_C(ctx, head, iout, "MATRIXFILE", file, k, kValueLength);
    UTL_FILTER_I(ctx, head, iout, "NMATRICES", nmatrices, k);
    file = trim_right(file);
    const int unit = UTL_NEXTUNIT(ctx);
    if (ctx.units.open(unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
      stop_with_error_text(ctx, iout, "Error opening file: \"" + file + "\"");
    }
    for (int m = 0; m < nmatrices && nread < ncovmat; ++m) {
      CDMATRIX &matrix = covmats[nread++];
      UTL_READMATRIX_CDM(ctx, unit, iout, matrix);
      // Only one triangle of a variance-covariance matrix is used; one that
      // differs from the other is no such matrix.
      const std::optional<MatrixElement> asymmetric =
          matrix.NR == matrix.NC ? first_asymmetric_element(matrix) : std::nullopt;
      if (asymmetric) {
        const std::string row = std::to_string(asymmetric->row);
        const std::string col = std::to_string(asymmetric->col);
        stop_with_error_text(ctx, iout,
                             "Error: Variance-covariance matrix \"" + matrix.ARRAYNAME +
                                 "\" in file \"" + file + "\" is not symmetric: element (" + row +
                                 ", " + col + ") differs from element (" + col + ", " + row + ")");
      }
      // From level 4 on every matrix is printed. Below that an unnamed one still is, because its
      // warning announces "the following" matrix.
      if (ctx.VERBOSE >= 4) {
        UTL_WRITECDMATRIX(ctx, matrix, 1, iout);
      } else if (is_blank(matrix.ARRAYNAME)) {
        write_line(ctx, iout, "");
        write_line(ctx, iout,
                   " WARNING: The following variance-covariance matrix "
                   "read from unit " +
                       edit_I(unit, 5) + " is unnamed");
        UTL_WRITECDMATRIX(ctx, matrix, 1, iout);
      }
    }
    ctx.units.close(unit);
  }
  UTL_RELEASELIST(head);

  // Reached with too few when the entries run out first: one file with one matrix and ncovmat 3
  // leaves nread at 1.
  if (nread < ncovmat) {
    std::string text =
        "Error: Expected to read " + edit_I(ncovmat, 4) + " variance-covariance matrices but only ";
    text += nread == 1 ? "1 matrix is" : edit_I(nread, 4) + " matrices are";
    text += " specified in the MATRIX_FILES input block";
    stop_with_error_text(ctx, iout, text);
  }
  return covmats;
}

}  // namespace kalvorin
