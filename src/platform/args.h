// The process's command-line arguments.
#ifndef KALVORIN_PLATFORM_ARGS_H_
#define KALVORIN_PLATFORM_ARGS_H_

#include <string>
#include <vector>

namespace kalvorin {

// The process's arguments, the program's name first, as main receives them;
// the standard streams are set up for the program's output then too.
std::vector<std::string> program_arguments(int argc, char** argv);

// Argument N of ARGUMENTS (1 is the first after the program name); empty
// when absent.
std::string argument(const std::vector<std::string>& arguments, int n);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_ARGS_H_
