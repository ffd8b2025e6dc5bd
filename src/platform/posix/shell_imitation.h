// What the direct start of a plain command line does in the shell's place,
// shared with the probe that checks the shell does the same (POSIX).
#ifndef KALVORIN_PLATFORM_POSIX_SHELL_IMITATION_H_
#define KALVORIN_PLATFORM_POSIX_SHELL_IMITATION_H_

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kalvorin::os {

// The environment the shell would pass on, made from this process's: the
// entries whose names a shell can hold, with PWD kept when it names the
// working directory and set to that directory otherwise. Empty when the
// directory is unknown.
std::vector<std::string> environment_as_the_shell_makes();

// The file the shell would execute for PROGRAM: the name itself when it
// holds a slash, else the first name along PATH that exists. Empty when
// that file is not an executable regular file (the shells differ there) or
// nothing is found (the shell reports it).
std::string program_file(const std::string& program);

// What the shell writes on standard error for a program that SIGNAL ended
// ("Terminated\n"); nothing for an interrupt or a broken pipe.
std::string shell_signal_report(int signal, bool core_dumped);

// Starts FILE with the arguments WORDS and the environment ENVIRONMENT,
// ACTIONS and ATTRIBUTES (or none) applied; false when it could not be
// started.
bool spawn_program(const std::string& file, const std::vector<std::string>& words,
                   const std::vector<std::string>& environment,
                   const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, pid_t& pid);

}  // namespace kalvorin::os

#endif  // KALVORIN_PLATFORM_POSIX_SHELL_IMITATION_H_
