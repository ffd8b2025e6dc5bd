// Line reads of the run's units that turn a line too long to be text into
// the stop of the run, so that no caller can read past it.
#ifndef KALVORIN_BASE_LINE_READS_H_
#define KALVORIN_BASE_LINE_READS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/run_context.h"

namespace kalvorin {

// As UnitTable::read_line and read_line_view, except that a line longer than
// kMaxLineBytes stops the run with a message naming the file and the line
// (to the main output file, or to the console before it exists). Never
// gives kTooLong.
ReadStatus read_line(RunContext& ctx, int unit, std::string& line, std::size_t max_length);
ReadStatus read_line_view(RunContext& ctx, int unit, std::string_view& line,
                          std::size_t max_length);

// That stop, for a reader that met kTooLong itself and had first to settle
// what it read before the line.
[[noreturn]] void stop_line_too_long(RunContext& ctx, int unit);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_LINE_READS_H_
