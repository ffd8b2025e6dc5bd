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

// read_value_line of each of LINES into RESULTS (as many), on TEAM when
// given, whose members take contiguous ranges.
void read_value_lines(std::span<const std::string_view> lines, std::span<ValueLineResult> results,
                      ThreadTeam* team);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_VALUE_LINES_H_
