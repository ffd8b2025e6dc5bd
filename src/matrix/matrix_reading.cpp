// Matrix and array values read through the number module's readers, and the
// stop that names the file and the line when they do not read.
#include "matrix/matrix_reading.h"

#include <algorithm>
#include <vector>

#include "base/line_reads.h"
#include "base/run_settings.h"
#include "base/stop.h"
#include "base/text_util.h"
#include "input/list_reader.h"
#include "input/number_format.h"
#include "input/words.h"
#include "platform/output.h"
#include "platform/units.h"

namespace kalvorin {

namespace {

// Why a read that ended in OUTCOME stopped, with WHAT naming the data:
// the reader's problem for a value that did not read, else SHORT_OF_VALUES
// (the end of the values came first).
std::string read_problem(const ValueReader& reader, ReadOutcome outcome, std::string_view what,
                         std::string_view short_of_values) {
  // Only kError has a problem text to fetch. Any other outcome, a slash included, gets
  // SHORT_OF_VALUES, so a caller that must tell a slash apart tests for it first.
  if (outcome == ReadOutcome::kError) return reader.problem() + " of " + std::string(what);
  return std::string(short_of_values) + std::string(what);
}

}  // namespace

void stop_reading(RunContext& ctx, int iout, int unit, std::string_view problem) {
  // Unit 0 is the console: an IOUT of -3 becomes 0, while 7 stays 7.
  const int target = iout >= 1 ? iout : 0;
  write_line(ctx, target, "");
  write_line(ctx, target, " ERROR: " + std::string(problem));
  // The position is left out for a unit without a file name. The line number is the unit's current
  // count, so a caller has to stop before it reads further from UNIT.
  const std::string& file = ctx.units.file_name(unit);
  if (!file.empty()) {
    write_line(
        ctx, target,
        " Line " + std::to_string(ctx.units.line_number(unit)) + " of file \"" + file + "\"");
  }
  // Must not return: callers carry on after a failed check as if the data were good.
  UTL_STOP(ctx);
}

int take_unit_for(RunContext& ctx, int iout, const std::string& file) {
  const int file_unit = UTL_FREEUNIT(ctx, 7, 1000);
  if (ctx.VERBOSE >= 4) {
    write_line(ctx, iout, "");
    // Width 4 holds the largest unit of the range, 1000.
    write_line(ctx, iout, " OPENING FILE ON UNIT " + edit_I(file_unit, 4) + ":");
    write_line(ctx, iout, " " + file);
  }
  return file_unit;
}

void read_required_line(RunContext& ctx, int unit, int iout, std::string& line,
                        std::string_view what) {
  // Asking for one character beyond the limit makes an overlong line show itself by its size; with
  // a cap at the limit itself, it would look like a line that just fits.
  const ReadStatus status = read_line(ctx, unit, line, kInputLineLength + 1);
  if (status == ReadStatus::kOk && line.size() > kInputLineLength) {
    stop_reading(ctx, iout, unit,
                 "A line longer than " + std::to_string(kInputLineLength) + " characters in " +
                     std::string(what));
  }
  if (status == ReadStatus::kEnd) {
    stop_reading(ctx, iout, unit, "End of file while reading " + std::string(what));
  }
  if (status == ReadStatus::kError)
    stop_reading(ctx, iout, unit, "Cannot read " + std::string(what));
}

MatrixEntry read_entry_line(RunContext& ctx, int unit, int iout, std::string_view what) {
  MatrixEntry entry;
  std::string line;
  read_required_line(ctx, unit, iout, line, what);
  ListReader reader(line, ctx.units.file_name(unit));
  reader.begin();
  // The reader fills a long long, which need not be the same type as the std::int64_t of the
  // entry, so the position goes through a local.
  long long read_position = 0;
  ReadOutcome outcome = reader.next_integer(read_position);
  // Read only after a good position, so OUTCOME keeps the first failure. A line "12 3.5" gives
  // position 12 and value 3.5; a slash in place of either value stops the run as too few values.
  if (outcome == ReadOutcome::kOk) outcome = reader.next_real(entry.value);
  if (outcome != ReadOutcome::kOk) {
    stop_reading(ctx, iout, unit,
                 read_problem(reader, outcome, what, "Too few values in the line for "));
  }
  entry.position = read_position;
  return entry;
}

MatrixValues::MatrixValues(RunContext& ctx, int unit, int iout, std::string_view format,
                           std::string what, int record_unit)
    : ctx_(ctx), unit_(unit), iout_(iout), what_(std::move(what)) {
  std::string error;
  reader_ = make_value_reader(ctx, unit, format, error);
  // The stop also protects the use of reader_ below, which would be null here.
  if (!reader_) {
    stop_reading(ctx, iout, record_unit,
                 "Cannot read " + what_ + " with the format \"" + trim(format) + "\"");
  }
  // A value word is no longer than a line of an input file may be.
  reader_->limit_line_length(kInputLineLength);
}

// A slash would be reported as an end of file here, so read_rows and next_pair both deal with
// kSlash before calling this.
void MatrixValues::stop(ReadOutcome outcome) const {
  stop_reading(ctx_, iout_, unit_,
               read_problem(*reader_, outcome, what_, "End of file while reading "));
}

void MatrixValues::read_rows(ArrayElements& elements) {
  for (int i = 1; i <= elements.rows(); ++i) {
    // Without a new read operation here, a row could go on with values left over from the line of
    // the row before.
    reader_->begin();
    for (int j = 1; j <= elements.columns(); ++j) {
      double value = 0.0;
      const ReadOutcome outcome = reader_->next_real(value);
      // Leaves the column loop only. With four columns and the line "1 2 /", add is called for
      // columns 1 and 2, and the next row is then read as usual.
      if (outcome == ReadOutcome::kSlash) break;
      if (outcome != ReadOutcome::kOk) stop(outcome);
      elements.add(i, j, value);
    }
  }
}

// Needs one call of begin before the first pair. It does not call begin itself, so each pair goes
// on where the last one ended.
MatrixEntry MatrixValues::next_pair(int k) {
  MatrixEntry entry;
  long long read_position = 0;
  ReadOutcome outcome = reader_->next_integer(read_position);
  if (outcome == ReadOutcome::kOk) outcome = reader_->next_real(entry.value);
  // A pair has no default to fall back on, unlike the tail of a row in read_rows. One test after
  // both reads covers a slash in place of the position or the value.
  if (outcome == ReadOutcome::kSlash) {
    stop_reading(ctx_, iout_, unit_,
                 "A slash ends the values of " + what_ + " before entry " + std::to_string(k) +
                     " is complete");
  }
  if (outcome != ReadOutcome::kOk) stop(outcome);
  entry.position = read_position;
  return entry;
}

}  // namespace kalvorin
