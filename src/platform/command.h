// Running a command line through the command interpreter.
#ifndef KALVORIN_PLATFORM_COMMAND_H_
#define KALVORIN_PLATFORM_COMMAND_H_

#include <string>

namespace kalvorin {

// Runs `command` through /bin/sh -c (cmd /c on Windows) with the console
// inherited and waits for it. Returns the command's exit status, or -1 when
// the interpreter could not be started.
int run_command(const std::string& command);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_COMMAND_H_
