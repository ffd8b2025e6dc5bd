// Matrix and array values read through the number module's readers, and the
// stop that names the file and the line when they do not read.
#include "matrix/matrix_reading.h"

#include <algorithm>
#include <vector>

#include "base/run_settings.h"
#include "base/stop.h"
#include "input/list_reader.h"
#include "input/number_format.h"
#include "input/text_util.h"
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
  if (outcome == ReadOutcome::kError) return reader.problem() + " of " + std::string(what);
  return std::string(short_of_values) + std::string(what);
}

}  // namespace

void stop_reading(int iout, int unit, std::string_view problem) {
  const int target = iout >= 1 ? iout : 0;
  write_line(target, "");
  write_line(target, " ERROR: " + std::string(problem));
  const std::string& file = unit_file_name(unit);
  if (!file.empty()) {
    write_line(target,
               " Line " + std::to_string(unit_line_number(unit)) + " of file \"" + file + "\"");
  }
  UTL_STOP();
}

int take_unit_for(int iout, const std::string& file) {
  const int file_unit = UTL_FREEUNIT(legacy_context(), 7, 1000);
  if (VERBOSE >= 4) {
    write_line(iout, "");
    write_line(iout, " OPENING FILE ON UNIT " + edit_I(file_unit, 4) + ":");
    write_line(iout, " " + file);
  }
  return file_unit;
}

void read_required_line(int unit, int iout, std::string& line, std::string_view what) {
  const ReadStatus status = unit_read_line(unit, line, kInputLineLength + 1);
  if (status == ReadStatus::kOk && line.size() > kInputLineLength) {
    stop_reading(iout, unit,
                 "A line longer than " + std::to_string(kInputLineLength) + " characters in " +
                     std::string(what));
  }
  if (status == ReadStatus::kEnd) {
    stop_reading(iout, unit, "End of file while reading " + std::string(what));
  }
  if (status == ReadStatus::kError) stop_reading(iout, unit, "Cannot read " + std::string(what));
}

void read_entry_line(int unit, int iout, std::string_view what, std::int64_t& position,
                     double& value) {
  std::string line;
  read_required_line(unit, iout, line, what);
  ListReader reader(line, unit_file_name(unit));
  reader.begin();
  long long read_position = 0;
  ReadOutcome outcome = reader.next_integer(read_position);
  if (outcome == ReadOutcome::kOk) outcome = reader.next_real(value);
  if (outcome != ReadOutcome::kOk) {
    stop_reading(iout, unit,
                 read_problem(reader, outcome, what, "Too few values in the line for "));
  }
  position = read_position;
}

MatrixValues::MatrixValues(int unit, int iout, std::string_view format, std::string what,
                           int record_unit)
    : unit_(unit), iout_(iout), what_(std::move(what)) {
  std::string error;
  reader_ = make_value_reader(legacy_context(), unit, format, error);
  if (!reader_) {
    stop_reading(iout, record_unit,
                 "Cannot read " + what_ + " with the format \"" + trim(format) + "\"");
  }
  // A value word is no longer than a line of an input file may be.
  reader_->limit_line_length(kInputLineLength);
}

void MatrixValues::stop(ReadOutcome outcome) const {
  stop_reading(iout_, unit_, read_problem(*reader_, outcome, what_, "End of file while reading "));
}

void MatrixValues::read_rows(ArrayElements& elements) {
  for (int i = 1; i <= elements.rows(); ++i) {
    reader_->begin();
    for (int j = 1; j <= elements.columns(); ++j) {
      double value = 0.0;
      const ReadOutcome outcome = reader_->next_real(value);
      if (outcome == ReadOutcome::kSlash) break;
      if (outcome != ReadOutcome::kOk) stop(outcome);
      elements.add(i, j, value);
    }
  }
}

void MatrixValues::next_pair(int k, std::int64_t& position, double& value) {
  long long read_position = 0;
  ReadOutcome outcome = reader_->next_integer(read_position);
  if (outcome == ReadOutcome::kOk) outcome = reader_->next_real(value);
  if (outcome == ReadOutcome::kSlash) {
    stop_reading(iout_, unit_,
                 "A slash ends the values of " + what_ + " before entry " + std::to_string(k) +
                     " is complete");
  }
  if (outcome != ReadOutcome::kOk) stop(outcome);
  position = read_position;
}

}  // namespace kalvorin
