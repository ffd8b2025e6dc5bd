// Reading the values of a matrix or array from a matrix file through the
// number module's value readers. Every failure stops the run with a message
// that names the data, the file and the line.
#ifndef KALVORIN_MATRIX_MATRIX_READING_H_
#define KALVORIN_MATRIX_MATRIX_READING_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/run_context.h"
#include "input/value_reader.h"
#include "matrix/array_elements.h"

namespace kalvorin {

// Writes to IOUT (the console when IOUT < 1) an empty line, " ERROR: " and
// PROBLEM, and the line and file of UNIT it concerns; then stops the run.
[[noreturn]] void stop_reading(RunContext& ctx, int iout, int unit, std::string_view problem);

// A free unit in 7..1000 (or -1) for the file FILE of an OPEN/CLOSE control
// record, reported to IOUT at verbosity 4 before the record is read further.
int take_unit_for(RunContext& ctx, int iout, const std::string& file);

// Reads the next line of UNIT directly (no skipping); stops at the end of
// the file, or at a line longer than input lines may be (a cut would lose
// values), with a message saying what was being read.
void read_required_line(RunContext& ctx, int unit, int iout, std::string& line,
                        std::string_view what);

// One stored entry of a compressed matrix: its column-major position, from
// 1, and its value.
struct MatrixEntry {
  std::int64_t position = 0;
  double value = 0.0;
};

// Reads an entry line of a compressed matrix given without control record:
// its first value is the position, its second the value; the rest of the
// line is passed over. WHAT names the matrix in messages.
MatrixEntry read_entry_line(RunContext& ctx, int unit, int iout, std::string_view what);

// The values behind a control record, read from UNIT with a format text.
class MatrixValues {
 public:
  // FORMAT "(FREE)" selects free form, any other text is a fixed-field
  // format; a format that does not parse stops the run, naming the line of
  // RECORD_UNIT that gave it. WHAT names the data in messages.
  MatrixValues(RunContext& ctx, int unit, int iout, std::string_view format, std::string what,
               int record_unit);

  // Every row of ELEMENTS, each by one read operation of its values that
  // starts on a new line. A slash ends a row early; the rest of its values
  // are then 0.
  void read_rows(ArrayElements& elements);

  // Starts the one read operation of the pairs of a compressed matrix.
  void begin() { reader_->begin(); }
  // The next pair of that read operation; K numbers the entry in messages.
  MatrixEntry next_pair(int k);

 private:
  // Stops the run for a read that ended in OUTCOME.
  [[noreturn]] void stop(ReadOutcome outcome) const;

  RunContext& ctx_;
  int unit_;
  int iout_;
  std::string what_;
  std::unique_ptr<ValueReader> reader_;
};

}  // namespace kalvorin

#endif  // KALVORIN_MATRIX_MATRIX_READING_H_
