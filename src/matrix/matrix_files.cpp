// Matrix files: the keyword line, complete and compressed matrices.
#include "matrix/matrix_files.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/words.h"
#include "matrix/array_io.h"
#include "matrix/matrix_reading.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

namespace {

// Writes the lines in order, then ends the run through UTL_STOP. Callers have no return after it
// and depend on control not coming back.
[[noreturn]] void stop_with(RunContext& ctx, int iout, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) write_line(ctx, iout, line);
  UTL_STOP(ctx);
}

// Right-aligns the number in 7 columns, so unit 30 shows as five blanks and "30". The tests
// compare these blanks.
std::string unit7(int unit) { return edit_I(unit, 7); }

// The words of a dimension line: integers, then one word upper-cased.
struct DimensionLine {
  // nextcol carries the reading place from one call to the next, so the words must be asked for in
  // the order they stand on the line.
  RunContext& ctx;
  std::string line;
  int nextcol = 1;
  int unit;
  int iout;

  int integer() {
    WordCursor cursor{line, nextcol};
    WordValue number;
    // Code 2 asks for an integer, delivered in number.ivalue; below, 0 takes a word as written, 1
    // upper-cases it and 3 gives a real in rvalue.
    UTL_NEXTWORD(ctx, {iout, 2, true, unit}, cursor, number);
    nextcol = cursor.nextcol;
    return number.ivalue;
  }
  std::string upper_word() {
    WordCursor cursor{line, nextcol};
    UTL_NEXTWORD(ctx, {iout, 1, true, unit}, cursor);
    nextcol = cursor.nextcol;
    return cursor.word();
  }
};

DimensionLine read_dimension_line(RunContext& ctx, int unit, int iout, std::string_view name) {
  DimensionLine dims{ctx, std::string(), 1, unit, iout};
  // Comment lines are not passed over here: "# 2 2" is taken as the dimension line and stops the
  // run at "#".
  read_required_line(ctx, unit, iout, dims.line,
                     "the dimension line of matrix \"" + trim_right(name) + "\"");
  return dims;
}

// The entries of a compressed matrix as they arrive; the matrix is built
// once all have, so that its storage is what the file gave.
struct CompressedEntries {
  // Bounds for the positions. The two vectors grow in step, so positions[k - 1] and values[k - 1]
  // belong to entry k.
  int nr;
  int nc;
  std::vector<std::int64_t> positions;
  std::vector<double> values;
};

// Checks entry K at POSITION against the matrix and the entry before it,
// then keeps it.
void store_entry(RunContext& ctx, CompressedEntries& a, int k, const MatrixEntry& read, int unit,
                 int iout, std::string_view name) {
  const std::int64_t position = read.position;
  // Widened before multiplying: 50000 by 50000 is 2.5e9, more than a 32-bit int holds.
  const std::int64_t size = static_cast<std::int64_t>(a.nr) * a.nc;
  // Built only for a message: a matrix may give millions of entries.
  const auto entry = [&] {
    return "Entry " + std::to_string(k) + " of compressed matrix \"" + trim_right(name) +
           "\" has position " + std::to_string(position);
  };
  if (position < 1 || position > size) {
    stop_reading(ctx, iout, unit,
                 entry() + ", outside the " + std::to_string(a.nr) + " by " + std::to_string(a.nc) +
                     " matrix");
  }
  // The test of k comes first because back() needs a non-empty vector. A repeated position is
  // refused too, and build_compressed relies on the ascending order.
  if (k > 1 && position <= a.positions.back()) {
    stop_reading(ctx, iout, unit, entry() + ", not above the position of the entry before it");
  }
  a.positions.push_back(position);
  a.values.push_back(read.value);
}

// A := the matrix of ENTRIES, every one of the IDIM entries read.
void build_compressed(RunContext& ctx, CompressedEntries& entries, int idim, CDMATRIX& a,
                      std::string_view name) {
  // Constructed with 0 entries because the vectors are moved in below. This call has to come
  // first, since the loop fills ICOL, which has one slot per column.
  UTL_CONSTRUCTCDMATRIX(ctx, 0, entries.nr, entries.nc, a, name);
  // Every entry given counts, a zero value included, so IDIM and NNZ are equal here.
  a.IDIM = idim;
  a.NNZ = idim;
  a.IPOS = std::move(entries.positions);
  a.DVAL = std::move(entries.values);
  int previous = 0;
  // Ascending positions keep the entries of a column together, so a change of column marks its
  // first entry. In a 3 by 3 matrix, positions 1 and 9 lie in columns 1 and 3 and give ICOL = {1,
  // 0, 2}; 0 stands for a column without entries.
  for (int k = 1; k <= idim; ++k) {
    const int column = position_col(a.IPOS[k - 1], a.NR);
    if (column != previous) a.ICOL[column - 1] = k;
    previous = column;
  }
}

}  // namespace

// Rows or columns of a matrix file: far beyond the observations of any
// problem, and small enough that the per-column index stays small.
constexpr int kMostMatrixRowsOrColumns = 10'000'000;

void UTL_READMATRIX_CDM(RunContext& ctx, int unit, int iout, CDMATRIX& a) {
  if (unit < 0 || unit > kMaxUnit) {
    stop_with(ctx, iout, {" Error: Unit " + unit7(unit) + " does not exist (UTL_READMATRIX_CDM)"});
  }
  if (!ctx.units.is_open(unit)) {
    stop_with(ctx, iout, {" Error: Unit " + unit7(unit) + " not opened (UTL_READMATRIX_CDM)"});
  }
  if (!ctx.units.is_readable(unit)) {
    stop_with(ctx, iout,
              {" Error: File not opened for reading",
               " on unit " + unit7(unit) + " (UTL_READMATRIX_CDM)"});
  }
  std::string line;
  // Blank and comment lines are passed over. At the end of the file the line comes back blank, and
  // the empty keyword ends in the last branch below.
  UTL_NEXTLINE(ctx, unit, iout, line);
  int nerr = 0;
  WordCursor cursor{line};
  std::string keyword = UTL_NEXTTOKEN(ctx, {iout, 0, false, unit}, cursor, nerr);
  std::string name = UTL_NEXTTOKEN(ctx, {iout, 0, false, unit}, cursor, nerr);
  // Covers both tokens, for instance an unmatched quote in the name. The message is already
  // written, so the run just stops.
  if (nerr > 0) UTL_STOP(ctx);
  // The token was read with its case kept, so it is upper-cased here. 16 characters are the full
  // length of COMPRESSEDMATRIX.
  keyword = to_upper(keyword.substr(0, std::min<std::size_t>(keyword.size(), 16)));
  name = matrix_name(name);

  if (keyword == "COMPLETEMATRIX") {
    UTL_READ_STDMATRIX_CDM(ctx, name, unit, iout, a);
  } else if (keyword == "COMPRESSEDMATRIX") {
    UTL_READ_CMPMATRIX_CDM(ctx, name, unit, iout, a);
  } else if (keyword == "SKYLINEMATRIX") {
    stop_with(ctx, iout,
              {" Error: Reading of matrix in SKYLINE format is not currently supported.",
               " Error is in file opened on unit " + unit7(unit) + " (UTL_READMATRIX_CDM)"});
  } else {
    stop_with(ctx, iout,
              {" Error reading file opened on unit " + unit7(unit) + ":",
               " Expected matrix-format keyword, either: COMPLETEMATRIX or COMPRESSEDMATRIX,",
               " but read: \"" + fit(keyword, 16) + "\".  (UTL_READMATRIX_CDM)"});
  }
}

void UTL_READ_STDMATRIX_CDM(RunContext& ctx, std::string_view name, int unit, int iout,
                            CDMATRIX& a) {
  DimensionLine dims = read_dimension_line(ctx, unit, iout, name);
  const int nr = dims.integer();
  const int nc = dims.integer();
  const bool control_record = dims.upper_word() == "CONTROLRECORD";
  // A shape that holds no element ends with the shape message of the builder.
  if (nr < 1 || nc < 1) UTL_ARR2CDMATRIX_D(ctx, nr, nc, {}, a, 1, name);

  // Storage is claimed as the values arrive: a dimension line alone, however
  // large, claims none.
  ArrayElements elements(nr, nc);
  // Behind a control record, UTL_READ2DARRAY_D deals with the record as well as the values.
  // Otherwise the values follow directly in free format, row by row.
  if (control_record) {
    UTL_READ2DARRAY_D(ctx, name, unit, iout, elements);
  } else {
    MatrixValues values(ctx, unit, iout, kFreeFormat, "matrix \"" + trim_right(name) + "\"", unit);
    values.read_rows(elements);
  }
  try {
    elements.to_matrix(ctx, a, name);
  } catch (const std::bad_alloc&) {
    stop_with(ctx, iout, {" Error: Memory allocation failure (UTL_READ_STDMATRIX_CDM)"});
  } catch (const std::length_error&) {
    // A vector asked for more than its max_size throws length_error rather than bad_alloc, so both
    // end with the same message.
    stop_with(ctx, iout, {" Error: Memory allocation failure (UTL_READ_STDMATRIX_CDM)"});
  }
}

void UTL_READ_CMPMATRIX_CDM(RunContext& ctx, std::string_view name, int unit, int iout,
                            CDMATRIX& a) {
  DimensionLine dims = read_dimension_line(ctx, unit, iout, name);
  // The entry count comes before the shape: "2 3 3" means 2 entries in a 3 by 3 matrix.
  const int idim = dims.integer();
  const int nr = dims.integer();
  const int nc = dims.integer();
  const bool control_record = dims.upper_word() == "CONTROLRECORD";
  const std::string what = "compressed matrix \"" + trim_right(name) + "\"";
  // Zero entries are allowed: the loops below then do not run and the matrix is built without
  // entries.
  if (idim < 0 || nr < 1 || nc < 1) {
    stop_reading(ctx, iout, unit,
                 "The dimensions of " + what + " (" + std::to_string(idim) + " " +
                     std::to_string(nr) + " " + std::to_string(nc) +
                     ") must be entries >= 0, rows >= 1 and columns >= 1");
  }
  // The index of first entries has one slot per column, claimed before any
  // entry is read: a dimension line alone must not claim gigabytes.
  if (nr > kMostMatrixRowsOrColumns || nc > kMostMatrixRowsOrColumns) {
    stop_reading(ctx, iout, unit,
                 "The " + std::to_string(nr) + " rows and " + std::to_string(nc) + " columns of " +
                     what + " are more than the " + std::to_string(kMostMatrixRowsOrColumns) +
                     " that a matrix may have");
  }
  // Distinct positions inside the matrix number at most NR x NC; a larger
  // count is refused before its storage is allocated.
  if (idim > static_cast<std::int64_t>(nr) * nc) {
    stop_reading(ctx, iout, unit,
                 "The " + std::to_string(idim) + " entries of " + what + " are more than its " +
                     std::to_string(nr) + " by " + std::to_string(nc) + " elements");
  }
  // Nothing is reserved for idim entries, because a file may announce 2000000000 and hold one.
  CompressedEntries entries{nr, nc, {}, {}};

  if (!control_record) {
    for (int k = 1; k <= idim; ++k) {
      // Without a control record each entry has its own line, and words after the value are
      // ignored.
      store_entry(ctx, entries, k, read_entry_line(ctx, unit, iout, what), unit, iout, name);
    }
    build_compressed(ctx, entries, idim, a, name);
    return;
  }

  std::string line;
  UTL_NEXTLINE(ctx, unit, -1, line);
  // As blank lines are passed over, a blank result means that the file has ended.
  if (is_blank(line)) {
    stop_with(ctx, iout,
              {"", " *** ERROR: End-of-file encountered while attempting to read:",
               " " + trim_right(name), " from unit " + edit_I(unit, 6)});
  }
  WordCursor cursor{line};
  WordValue number;
  UTL_NEXTWORD(ctx, {iout, 1, true, unit}, cursor);
  const std::string keyword = cursor.word();
  const bool open_close = keyword == "OPEN/CLOSE";
  std::string file;
  if (open_close) {
    // Read with code 0, since upper-casing could name a different file.
    UTL_NEXTWORD(ctx, {iout, 0, true, unit}, cursor);
    file = cursor.word();
  } else if (keyword != "INTERNAL") {
    stop_with(
        ctx, iout,
        {" Error reading compressed matrix \"" + trim_right(name) + "\" (UTL_READ_CMPMATRIX_CDM)",
         " Control record must start with one of: \"INTERNAL\", or \"OPEN/CLOSE\"."});
  }
  // INTERNAL values follow in the matrix file itself; OPEN/CLOSE replaces this with a unit of its
  // own.
  int source = unit;
  if (open_close) {
    source = take_unit_for(ctx, iout, file);
  }
  UTL_NEXTWORD(ctx, {iout, 3, true, unit}, cursor, number);
  const double multiplier = number.rvalue;
  UTL_NEXTWORD(ctx, {iout, 1, true, unit}, cursor);
  const std::string format = cursor.word();
  // A negative source means that no unit was obtained, so it must be tested before open is called.
  if (open_close &&
      (source < 0 || ctx.units.open(source, file, FileStatus::kOld, FileAction::kRead) != 0)) {
    stop_reading(ctx, iout, unit,
                 "Cannot open file \"" + file + "\" named in the control record of " + what);
  }
  UTL_NEXTWORD(ctx, {iout, 2, true, unit}, cursor, number);
  const int iprn = number.ivalue;
  if (ctx.VERBOSE >= 4) {
    write_line(ctx, iout, "");
    write_line(ctx, iout, " Reading " + trim_right(name));
    write_line(ctx, iout, " on unit " + edit_I(source, 4) + " with format: " + format);
  }

  // source supplies the values, while unit remains the matrix file that holds the control record.
  MatrixValues values(ctx, source, iout, format, what, unit);
  values.begin();
  for (int k = 1; k <= idim; ++k) {
    // Pairs run on across lines, so a position and its value may stand on different lines.
    MatrixEntry entry = values.next_pair(k);
    // Applied as it stands: a multiplier of 0 gives zeros, whereas for a complete matrix 0 leaves
    // the values alone.
    entry.value *= multiplier;
    // Passes source, not unit, so that a message names the file the entry came from.
    store_entry(ctx, entries, k, entry, source, iout, name);
  }
  build_compressed(ctx, entries, idim, a, name);
  // An INTERNAL source stays open, since the next matrix may follow in the same file.
  if (open_close) ctx.units.close(source);

  // The echo expands the matrix to all nr x nc elements; a negative print code avoids that
  // storage.
  if (iprn >= 0) {
    std::vector<double> array(static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc));
    UTL_CDMATRIX2ARR_D(ctx, array, a);
    UTL_WRITEARRAY(ctx, iout, iprn, nr, nc, array, name);
  }
}

}  // namespace kalvorin
