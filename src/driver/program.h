// The top of the program: start of the run, initialisation and the normal
// end.
#ifndef KALVORIN_DRIVER_PROGRAM_H_
#define KALVORIN_DRIVER_PROGRAM_H_

#include "base/run_context.h"

namespace kalvorin {

class ProgressLine;

// Runs the whole program in CTX, showing its model runs on PROGRESS. It
// always leaves by StopRequest: after a normal end the stop is marked as
// normal termination.
[[noreturn]] void run_program(RunContext& ctx, ProgressLine& progress);

// The run in CTX, whose arguments are set: takes the working folder's lock,
// runs the program, then flushes and closes every unit of CTX. Returns the
// exit status: 0 after normal termination, 1 after a stop.
int run_in_context(RunContext& ctx);

// The process entry: answers --help and --version, or runs the program and
// then flushes and closes every unit. Returns the exit status: 0 after
// normal termination (and the two options), 1 after a stop, 2 after an
// unknown option.
int program_main(int argc, char** argv);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_H_
