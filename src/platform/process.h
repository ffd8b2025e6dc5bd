// The process itself: its arguments, its working directory and its standard
// streams. Each function is defined in platform/posix/process.cpp and again
// in platform/windows/process.cpp.
#ifndef KALVORIN_PLATFORM_PROCESS_H_
#define KALVORIN_PLATFORM_PROCESS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace kalvorin::os {

// The arguments of main in UTF-8. Windows hands main its arguments in the
// local code page; the process's own arguments are taken again from the
// system there, any other ARGV as it stands.
std::vector<std::string> process_arguments(int argc, char** argv);

// Standard output and error write their bytes as they are (on Windows: no
// CR before each LF, and UTF-8 on the console).
void prepare_standard_streams();

bool change_directory(const std::string& path);
// The working directory; empty when it cannot be found.
std::string current_directory();

bool stream_is_terminal(std::FILE* stream);

// Lowers the calling thread's scheduling priority (and that of the threads
// it starts from then on), for work done ahead that must not take the
// processor from the threads whose output is awaited. Best effort: a
// refusal changes nothing.
void lower_thread_priority();

}  // namespace kalvorin::os

#endif  // KALVORIN_PLATFORM_PROCESS_H_
