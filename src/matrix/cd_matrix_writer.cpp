// Echo of a compressed matrix to an output file.
#include "matrix/cd_matrix_writer.h"

#include <algorithm>
#include <vector>

#include "base/text_util.h"
#include "input/number_format.h"
#include "platform/output.h"

namespace kalvorin {

namespace {

// Values on one line of the full-matrix form; a longer row continues.
constexpr int kValuesPerLine = 10000;

// NAME as declared (blank-padded to its declared length) in a cell of WIDTH:
// right-aligned when shorter, cut to its first characters when longer.
std::string name_cell(const MatrixNames& names, int index, std::size_t width) {
  // A negative declared length counts as zero, which gives a blank cell.
  const std::size_t declared = static_cast<std::size_t>(std::max(names.declared_length, 0));
  // An index past the end of the names gives an empty name, hence a blank cell. The conditional
  // yields a temporary, which the reference keeps alive until the function returns.
  const std::string& name =
      index < static_cast<int>(names.names.size()) ? names.names[index] : std::string();
  // Padding comes before aligning, so the trailing blanks count as part of the name: "obs1"
  // declared with 8 characters becomes four blanks, "obs1" and four more blanks in a cell of 12.
  const std::string padded = fit(name, declared);
  if (declared < width) return right_align(padded, width);
  return padded.substr(0, width);
}

// The declared length, not the actual one, picks the form, so all rows of a matrix get labels of
// one width: a cell of 12, a cell of 20, or the row number when names are declared longer than 20.
std::string row_label(const MatrixNames* row_names, int row) {
  if (row_names != nullptr && row_names->declared_length <= 12) {
    return " " + name_cell(*row_names, row - 1, 12) + " ";
  }
  if (row_names != nullptr && row_names->declared_length <= 20) {
    return " " + name_cell(*row_names, row - 1, 20) + " ";
  }
  return " " + edit_I(row, 6) + " ";
}

// Both forms share the lines for the entries. The keyword form puts the name and the counts NNZ,
// NR and NC before them; the report puts all the scalar fields before them and the column starts
// after them.
void write_listing(RunContext& ctx, const CDMATRIX& a, int iout, bool compressed,
                   const std::string& name) {
  if (compressed) {
    write_line(ctx, iout, name.empty() ? " COMPRESSEDMATRIX" : " COMPRESSEDMATRIX " + name);
    std::string line;
    for (int value : {a.NNZ, a.NR, a.NC}) {
      line += ' ';
      append_I(line, value, 12);
    }
    write_line(ctx, iout, line);
  } else {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               name.empty() ? " Contents of CDMATRIX structure:"
                            : " Contents of CDMATRIX structure \"" + name + "\":");
    write_line(ctx, iout, " IDIM = " + edit_I(a.IDIM, 12));
    write_line(ctx, iout, " NNZ = " + edit_I(a.NNZ, 12));
    write_line(ctx, iout, " NR = " + edit_I(a.NR, 9));
    write_line(ctx, iout, " NC = " + edit_I(a.NC, 9));
    write_line(ctx, iout, "");
    write_line(ctx, iout, "    IPOS                 DVAL");
  }
  for (int k = 1; k <= a.NNZ; ++k) {
    std::string line = " ";
    append_I(line, a.IPOS[k - 1], 12);
    line += "  ";
    append_D(line, a.DVAL[k - 1], 24, 16);
    write_line(ctx, iout, line);
  }
  if (!compressed) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, "   ICOL");
    // A column without entries shows as 0.
    for (int c = 1; c <= a.NC; ++c) write_line(ctx, iout, " " + edit_I(a.ICOL[c - 1], 12));
  }
}

// Writes the cells of one line's worth of items at a time; continuation
// lines carry no lead, as a repeated format group starts them.
template <typename Cell>
void write_wrapped(RunContext& ctx, int iout, std::string lead, int count, Cell&& cell) {
  std::string line = std::move(lead);
  // The start == 0 test lets a count of zero through once, so the lead is still written. A count
  // of 25000 gives lines of 10000, 10000 and 5000 items.
  for (int start = 0; start < count || start == 0; start += kValuesPerLine) {
    for (int j = start; j < std::min(count, start + kValuesPerLine); ++j) cell(line, j);
    write_line(ctx, iout, line);
    line.clear();
    if (count == 0) break;
  }
}

// Rebuilds every cell, zeros included, holding just one row in memory. Column and row names appear
// only in the report; the keyword form ignores them.
void write_full(RunContext& ctx, const CDMATRIX& a, int iout, bool compressed,
                const std::string& name, const MatrixNames* column_names,
                const MatrixNames* row_names) {
  if (compressed) {
    write_line(ctx, iout, name.empty() ? " COMPLETEMATRIX" : " COMPLETEMATRIX " + name);
    write_line(ctx, iout, " " + edit_I(a.NR, 9) + " " + edit_I(a.NC, 9));
  } else {
    write_line(ctx, iout, "");
    write_line(ctx, iout,
               name.empty() ? " Full matrix generated from compressed structure:"
                            : " Full matrix generated from compressed structure \"" + name + "\":");
    write_line(ctx, iout, "");
    // The lead matches the width of the row label: 14 for a 12-character name between two blanks,
    // 8 for a six-digit number between two blanks.
    write_wrapped(ctx, iout, std::string(row_names != nullptr ? 14 : 8, ' '), a.NC,
                  [&](std::string& line, int j) {
                    if (column_names != nullptr) {
                      // 6 + 12 + 7 = 25 characters, the same as 10 + 5 + 10 for a number and as a
                      // blank plus a 24-character value, so heads and values line up.
                      line += std::string(6, ' ') + name_cell(*column_names, j, 12) +
                              std::string(7, ' ');
                    } else {
                      line += std::string(10, ' ');
                      append_I(line, j + 1, 5);
                      line += std::string(10, ' ');
                    }
                  });
  }
  // One row at a time: a cursor per column walks down its stored entries.
  std::vector<int> cursor(static_cast<std::size_t>(std::max(a.NC, 0)));
  // Positions ascend, so the entries of a column are met in row order and a cursor never has to go
  // back. An empty column starts at 0 and fails the k >= 1 test below.
  for (int c = 1; c <= a.NC; ++c) cursor[c - 1] = a.ICOL[c - 1];
  std::vector<double> row(cursor.size());
  for (int i = 1; i <= a.NR; ++i) {
    for (int c = 1; c <= a.NC; ++c) {
      int& k = cursor[c - 1];
      row[c - 1] = 0.0;
      // A used-up cursor points at a later column's entry, whose position cannot match, or past
      // NNZ. For [[1, 0.5], [0, -2.25]] the cursors start at {1, 2}; row 1 uses both and leaves
      // {2, 3}. In row 2, entry 2 has position 3 instead of 2, so the cell is 0, while entry 3 has
      // position 4 and matches.
      if (k >= 1 && k <= a.NNZ && a.IPOS[k - 1] == position_of(i, c, a.NR)) {
        row[c - 1] = a.DVAL[k - 1];
        ++k;
      }
    }
    write_wrapped(ctx, iout, compressed ? std::string() : row_label(row_names, i), a.NC,
                  [&](std::string& line, int j) {
                    line += ' ';
                    if (compressed) {
                      append_D(line, row[j], 24, 16);
                    } else {
                      append_G(line, row[j], 24, 16);
                    }
                  });
  }
}

}  // namespace

void UTL_WRITECDMATRIX(RunContext& ctx, const CDMATRIX& a, int iprint, int iout, bool compressed,
                       const MatrixNames* column_names, const MatrixNames* row_names) {
  if (iout < 1) return;
  // ARRAYNAME is a plain member that can be set directly, so trailing blanks are dropped here
  // before the name is quoted or tested for being empty.
  const std::string name = trim_right(a.ARRAYNAME);
  // The report ends with this message whatever IPRINT is. The keyword form goes on, so an empty
  // matrix still gets its header lines.
  if (a.NNZ < 1 && !compressed) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " CDMATRIX structure \"" + name + "\" contains no nonzero entries");
    return;
  }
  if (iprint < 1) {
    write_listing(ctx, a, iout, compressed, name);
  } else {
    write_full(ctx, a, iout, compressed, name, column_names, row_names);
  }
}

}  // namespace kalvorin
