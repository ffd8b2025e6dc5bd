// Value lines: lines of a model output file read by the instruction
// "l1 !name!", each giving the value of its first word. Most models write
// thousands of them one after another, so a stretch of them is read apart
// from the item dispatch, and its conversions may be shared out on a team:
// each line's result depends on its own text alone.
#ifndef KALVORIN_MODEL_VALUE_LINES_H_
#define KALVORIN_MODEL_VALUE_LINES_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_team.h"

namespace kalvorin {

enum class ValueLineOutcome : std::uint8_t {
  kRead,        // VALUE holds the first word's value
  kNotFound,    // the line is blank
  kUnreadable,  // the first word is no number
};

struct ValueLineResult {
  double value = 0.0;
  int end = 0;  // column of the word's last character (from 1), as the item leaves it
  ValueLineOutcome outcome = ValueLineOutcome::kRead;
};

// The result of the item "!name!" at the start of LINE (as read, its tabs
// not yet expanded); SCRATCH holds the expanded line when it has tabs.
ValueLineResult read_value_line(std::string_view line, std::string& scratch);

// What a batch of value lines gave: the first line that did not read (the
// batch's size when all did) and why.
struct ValueLinesRead {
  std::size_t first_failure = 0;
  ValueLineOutcome outcome = ValueLineOutcome::kRead;
};

// Reads each of LINES as read_value_line does and puts its value into
// VALUES at OBSERVATIONS[k] (each a different one), up to the first line
// that does not read: the values of the lines after it are left as they
// were. On TEAM when given, whose members take contiguous ranges and keep
// the values they replace in PREVIOUS (scratch, grown to LINES.size() when
// shorter), so that the shares after a failure can be undone.
ValueLinesRead read_value_lines(std::span<const std::string_view> lines, const int* observations,
                                double* values, std::vector<double>& previous, ThreadTeam* team);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_VALUE_LINES_H_
