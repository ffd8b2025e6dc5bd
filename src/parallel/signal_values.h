// The value lines that a run's assignment and its result share.
#ifndef KALVORIN_PARALLEL_SIGNAL_VALUES_H_
#define KALVORIN_PARALLEL_SIGNAL_VALUES_H_

#include <string>
#include <vector>

#include "base/run_context.h"

namespace kalvorin {

// Reads COUNT values, 3 to a line, from UNIT (one empty line when COUNT is
// 0); false when a line is missing or a value does not read.
bool read_values(RunContext& ctx, int unit, int count, std::vector<double>& values);

// VALUES, 3 to a line (one empty line when there are none).
void append_values(std::string& out, const std::vector<double>& values);

}  // namespace kalvorin

#endif  // KALVORIN_PARALLEL_SIGNAL_VALUES_H_
