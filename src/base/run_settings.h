// Settings that every subsystem reads: the program name, the units of the
// main input and output files, and the output level.
#ifndef KALVORIN_BASE_RUN_SETTINGS_H_
#define KALVORIN_BASE_RUN_SETTINGS_H_

#include "base/run_context.h"
#include "platform/main_units.h"

namespace kalvorin {

inline constexpr const char* kProgramName = "KALVORIN";

// Hands what was written to the main output file and the console to the
// system, so that a run killed from outside (out of memory, a time limit, a
// user) leaves them complete up to here. Called at the end of each input
// block's echo, before each model run and at every stop; costs one write
// call for each of the two that holds anything.
void flush_main_output(RunContext& ctx);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_RUN_SETTINGS_H_
