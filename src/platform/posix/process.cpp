// The process on POSIX systems.
#include "platform/process.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kalvorin::os {

std::vector<std::string> process_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void prepare_standard_streams() {}

bool change_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string current_directory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return {};
  path.resize(path.find('\0'));
  return path;
}

bool stream_is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void lower_thread_priority() {
#if defined(__linux__)
  // Linux keeps a nice value per thread: the thread's id as the "process"
  // changes that thread alone, and threads started from it inherit it.
  constexpr int kLowerBy = 4;
  const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), now + kLowerBy);
#endif
}

}  // namespace kalvorin::os
