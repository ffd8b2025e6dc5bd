// The process's command-line arguments.
#ifndef KALVORIN_PLATFORM_ARGS_H_
#define KALVORIN_PLATFORM_ARGS_H_

#include <string>

namespace kalvorin {

// Recorded once by main, at its start: the standard streams are set up for
// the program's output then too.
void args_set(int argc, char** argv);

// Argument `n` (1 is the first after the program name); empty when absent.
std::string args_get(int n);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_ARGS_H_
