// The top of the program: start of the run, initialisation and the normal
// end.
#ifndef KALVORIN_DRIVER_PROGRAM_H_
#define KALVORIN_DRIVER_PROGRAM_H_

namespace kalvorin {

class ProgressLine;

// Runs the whole program, showing its model runs on PROGRESS. It always
// leaves by StopRequest: after a normal end the stop is marked as normal
// termination.
[[noreturn]] void run_program(ProgressLine& progress);

// The process entry: answers --help and --version, or runs the program and
// then flushes and closes every unit. Returns the exit status: 0 after
// normal termination (and the two options), 1 after a stop, 2 after an
// unknown option.
int program_main(int argc, char** argv);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_H_
