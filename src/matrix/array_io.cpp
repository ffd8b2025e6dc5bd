// Array control records and array echoes.
#include "matrix/array_io.h"

#include <algorithm>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/number_format.h"
#include "input/number_reader.h"
#include "input/words.h"
#include "matrix/matrix_reading.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

namespace {

// The G layouts write their exponent forms with one digit before the point.
constexpr int kGeneralScale = 1;

// One value's edit and the line it sits in. The blank between values is not part of width;
// UTL_WRITEARRAY adds it.
struct Layout {
  bool general;  // G edit, else F
  int width;
  int digits;  // significant digits (G) or decimals (F)
  int per_line;
  int header_leading;
  int header_extra;
};

// The ranges take the decimals from the code itself: 5 gives F7.3 and 13 gives F6.0. Each return
// has per_line above zero, which the remainder in UTL_WRITEARRAY depends on.
Layout layout_for(int iprn) {
  if (iprn == 1) return {true, 10, 3, 11, 0, 4};
  if (iprn == 2) return {true, 13, 6, 9, 0, 4};
  if (iprn >= 3 && iprn <= 6) return {false, 7, iprn - 2, 15, 3, 1};
  if (iprn >= 7 && iprn <= 11) return {false, 5, iprn - 7, 20, 3, 1};
  if (iprn >= 13 && iprn <= 18) return {false, 6, iprn - 13, 10, 3, 1};
  if (iprn == 19) return {true, 12, 5, 5, 0, 4};
  if (iprn == 20) return {true, 11, 4, 6, 0, 4};
  if (iprn == 21) return {true, 9, 2, 7, 0, 4};
  return {true, 11, 4, 10, 0, 4};  // 12 and every code outside 1-21
}

// FIRST counts from 1. A line that ends before the field gives an empty string, since substr
// throws when it starts past the end. A field cut short by the line's end comes back short:
// columns 21-40 of a 35-character record give 15 characters.
std::string position_field(const std::string& line, int first, int width) {
  if (static_cast<int>(line.size()) < first) return std::string();
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width));
}

[[noreturn]] void stop_at_end_of_file(RunContext& ctx, int iout, std::string_view name, int unit) {
  write_line(ctx, iout, "");
  write_line(ctx, iout, " *** ERROR: End-of-file encountered while attempting to read:");
  write_line(ctx, iout, " " + trim_right(name));
  write_line(ctx, iout, " from unit " + edit_I(unit, 6));
  UTL_STOP(ctx);
}

// Opens FILE for reading on FILE_UNIT, taken by take_unit_for.
void open_named_file(RunContext& ctx, int iout, int unit, int file_unit, const std::string& file) {
  // A negative unit is refused before any open is tried. The stop names the control record's unit,
  // not that of the file.
  if (file_unit < 0 || ctx.units.open(file_unit, file, FileStatus::kOld, FileAction::kRead) != 0) {
    stop_reading(ctx, iout, unit,
                 "Cannot open file \"" + file + "\" named in an OPEN/CLOSE control record");
  }
}

void report_reading(RunContext& ctx, int iout, std::string_view name, int unit,
                    const std::string& format) {
  if (ctx.VERBOSE < 4) return;
  write_line(ctx, iout, "");
  write_line(ctx, iout, " Reading " + trim_right(name));
  write_line(ctx, iout, " on unit " + edit_I(unit, 4) + " with format: " + format);
}

}  // namespace

// The word form and the fixed form both end in the same variables (constant, source, multiplier,
// format, iprn), so everything after them is shared.
int UTL_READ2DARRAY_D(RunContext& ctx, std::string_view name, int unit, int iout,
                      ArrayElements& elements, int iprn) {
  std::string line;
  UTL_NEXTLINE(ctx, unit, -1, line);
  // A blank line counts as the end of the file, so a control record can never be blank.
  if (is_blank(line)) stop_at_end_of_file(ctx, iout, name, unit);
  const std::string record = line;  // the word reader changes the line

  WordCursor cursor{line};
  WordValue number;
  UTL_NEXTWORD(ctx, {iout, 1, true, unit}, cursor);
  const std::string keyword = cursor.word();
  bool constant = false;
  bool open_close = false;
  // INTERNAL keeps this value: its array follows the record on the same unit.
  int source = unit;
  double multiplier = 0.0;
  std::string format;
  std::string file;
  if (keyword == "CONSTANT" || keyword == "INTERNAL" || keyword == "OPEN/CLOSE") {
    constant = keyword == "CONSTANT";
    open_close = keyword == "OPEN/CLOSE";
    if (open_close) {
      UTL_NEXTWORD(ctx, {iout, 0, true, unit}, cursor);
      file = cursor.word();
      // The unit is taken here, but the file is opened only after the multiplier and format have
      // been read. A bad multiplier therefore stops the run before the open.
      source = take_unit_for(ctx, iout, file);
    }
    UTL_NEXTWORD(ctx, {iout, 3, true, unit}, cursor, number);
    multiplier = number.rvalue;
    if (!constant) {
      UTL_NEXTWORD(ctx, {iout, 1, true, unit}, cursor);
      format = cursor.word();
      if (open_close) open_named_file(ctx, iout, unit, source, file);
      UTL_NEXTWORD(ctx, {iout, 2, true, unit}, cursor, number);
      iprn = number.ivalue;
    }
  } else {
    // Fixed form, by columns: location, multiplier, format, print code.
    int location = 0;
    // The first field that fails ends the chain. The print code is read even when the location is
    // 0, so a fixed-form constant returns its own code, unlike a CONSTANT record.
    const bool read = read_integer_field(position_field(record, 1, 10), location) &&
                      read_real_field(position_field(record, 11, 10), multiplier) &&
                      read_integer_field(position_field(record, 41, 10), iprn);
    if (!read) {
      write_line(ctx, iout, "");
      write_line(ctx, iout, " ERROR READING ARRAY CONTROL RECORD FOR " + trim_right(name) + ":");
      write_line(ctx, iout, " " + trim_right(record));
      UTL_STOP(ctx);
    }
    format = position_field(record, 21, 20);
    // Location 0 means a constant whose value is in the multiplier field. Any other number must be
    // a unit that is already open, as this form names no file.
    constant = location == 0;
    source = location;
    if (!constant && (!ctx.units.is_open(source) || !ctx.units.is_readable(source))) {
      stop_reading(ctx, iout, unit,
                   "Unit " + std::to_string(source) + " named in the array control record for " +
                       trim_right(name) + " is not open for reading");
    }
  }

  if (constant) {
    // The multiplier is itself the value. This path returns before the echo, so a constant gets at
    // most its one line, whatever the print code.
    elements.set_constant(multiplier);
    if (ctx.VERBOSE >= 4) {
      write_line(ctx, iout, "");
      write_line(ctx, iout,
                 " " + trim_right(name) + " =" + edit_G(multiplier, 14, 6, kGeneralScale));
    }
    return iprn;
  }

  report_reading(ctx, iout, name, source, format);
  MatrixValues values(ctx, source, iout, format, trim_right(name), unit);
  values.read_rows(elements);
  // Only a file opened here is closed. Other units stay open, as further records may follow on
  // them.
  if (open_close) ctx.units.close(source);
  // A multiplier of 0 means no scaling, not an array of zeros: a 5 in the file stays 5. Scaling
  // comes before the echo, which thus shows the final values.
  if (multiplier != 0.0) elements.scale(multiplier);
  // A negative print code suppresses the echo.
  if (iprn >= 0) {
    // Every value has been read by now: the echo's full array is as large
    // as what the file gave.
    std::vector<double> array(elements.size());
    elements.expand(array);
    UTL_WRITEARRAY(ctx, iout, iprn, elements.rows(), elements.columns(), array, name);
  }
  return iprn;
}

void UTL_WRITEARRAY(RunContext& ctx, int iout, int iprn, int nr, int nc,
                    std::span<const double> array, std::string_view name) {
  const std::string title = trim_right(name);
  write_line(ctx, iout, "");
  write_line(ctx, iout, "  " + title);
  write_line(ctx, iout, "  " + std::string(std::min<std::size_t>(title.size(), 100), '-'));
  const Layout layout = layout_for(iprn);
  UTL_COLUMNHEADER(ctx, iout, 1, nc,
                   {layout.header_leading, layout.per_line, layout.width, layout.header_extra});
  for (int i = 1; i <= nr; ++i) {
    // In both layouts six characters precede the first value, as they do on continuation lines, so
    // wrapped values line up.
    std::string line = " " + edit_I(i, 3) + (layout.general ? "  " : " ");
    for (int j = 1; j <= nc; ++j) {
      // With five per line, j = 6 writes the full line and starts the next. Without j > 1, the
      // first value would send out a line holding just the row number.
      if (j > 1 && (j - 1) % layout.per_line == 0) {
        write_line(ctx, iout, line);
        line = "     ";
      }
      // Only the row's first value of a G layout goes without its blank.
      if (!layout.general || j > 1) line += ' ';
      // The cast comes before the multiplication so that a large array's index does not overflow
      // int. With nr = 3, element (2, 3) is at 1 + 2 * 3 = 7.
      const double v = array[(i - 1) + static_cast<std::size_t>(j - 1) * nr];
      if (layout.general) {
        append_G(line, v, layout.width, layout.digits, kGeneralScale);
      } else {
        append_F(line, v, layout.width, layout.digits);
      }
    }
    write_line(ctx, iout, line);
  }
}

void UTL_COLUMNHEADER(RunContext& ctx, int iout, int first, int last,
                      const ColumnHeaderLayout& layout) {
  const int leading = layout.leading;
  const int n = layout.per_line;
  const int width = layout.width;
  write_line(ctx, iout, "");
  const int count = std::max(last - first + 1, 0);
  // Length of the fullest line. Columns 98 to 101 with leading 3 and width 5 give 3 + 6 * 4 = 27.
  // Eleven fields of width 12 give 143, over the limit, so just the periods are written.
  const int length = leading + (width + 1) * std::min(n, count);
  // n > 0 also keeps the loop below from stepping by zero forever.
  if (length <= 130 && n > 0) {
    for (int group = first; group <= last; group += n) {
      const int in_group = std::min(n, last - group + 1);
      std::string body(static_cast<std::size_t>(leading + in_group * (width + 1)), ' ');
      for (int k = 1; k <= in_group; ++k) {
        const std::string number = std::to_string(group + k - 1);
        const int end = leading + k * (width + 1);  // 1-based position of the last digit
        // The number is right-aligned to end. If it would begin before the line does, start
        // becomes 0 and its leading digits are dropped.
        const int start = std::max(end - static_cast<int>(number.size()), 0);
        body.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                     number.substr(number.size() - (end - start)));
      }
      write_line(ctx, iout, " " + body);
    }
  }
  write_line(
      ctx, iout,
      " " + std::string(static_cast<std::size_t>(std::min(length + layout.extra, 130)), '.'));
}

void UTL_CDMATRIX2ARR_D(RunContext& ctx, std::span<double> array, const CDMATRIX& a) {
  const std::size_t size =
      static_cast<std::size_t>(std::max(a.NR, 0)) * static_cast<std::size_t>(std::max(a.NC, 0));
  if (array.size() < size) UTL_PROGRAMMER_ERROR(ctx, "UTL_CDMATRIX2ARR_D");
  // Only stored entries are written below, so whatever the array held must be cleared first.
  // Elements past size are left alone.
  std::fill_n(array.begin(), size, 0.0);
  for_each_entry(a, [&](int k, int row, int col) {
    array[(row - 1) + static_cast<std::size_t>(col - 1) * a.NR] = a.DVAL[k - 1];
  });
}

}  // namespace kalvorin
