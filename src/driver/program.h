// The top of the program: start of the run, initialisation and the normal
// end.
#ifndef KALVORIN_DRIVER_PROGRAM_H_
#define KALVORIN_DRIVER_PROGRAM_H_

namespace kalvorin {

// Runs the whole program. It always leaves by StopRequest: after a normal
// end the stop is marked as normal termination.
[[noreturn]] void run_program();

// The process entry: runs the program, then flushes and closes every unit.
// Returns the exit status: 0 after normal termination, 1 after a stop.
int program_main(int argc, char** argv);

}  // namespace kalvorin

#endif  // KALVORIN_DRIVER_PROGRAM_H_
