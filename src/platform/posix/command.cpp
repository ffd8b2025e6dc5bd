// Commands run through /bin/sh -c with the console inherited (POSIX).
#include "platform/command.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace kalvorin {
namespace {

constexpr int kTickMilliseconds = 1000;

// Waits for PID, calling EVERY_SECOND once a second meanwhile. A descriptor
// for the process lets poll wait with a timeout and wake the moment the
// command ends; without one the wait blocks and nothing ticks.
bool wait_for(pid_t pid, const std::function<void()>& every_second, int& wait_status) {
  if (every_second) {
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process >= 0) {
      pollfd entry{process, POLLIN, 0};
      for (;;) {
        const int ready = poll(&entry, 1, kTickMilliseconds);
        if (ready > 0 || (ready < 0 && errno != EINTR)) break;
        if (ready == 0) every_second();
      }
      close(process);
    }
  }
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

CommandStatus decode_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) return {CommandStatus::Ending::kExited, WEXITSTATUS(wait_status)};
  if (WIFSIGNALED(wait_status)) return {CommandStatus::Ending::kSignalled, WTERMSIG(wait_status)};
  return {CommandStatus::Ending::kNotStarted, 0};
}

std::string describe_command_status(const CommandStatus& status) {
  auto signal_name = [](int number) {
    const char* name = strsignal(number);
    const std::string text = "signal " + std::to_string(number);
    return name != nullptr ? text + " (" + name + ")" : text;
  };
  switch (status.ending) {
    case CommandStatus::Ending::kNotStarted:
      return "could not be started";
    case CommandStatus::Ending::kSignalled:
      return signal_name(status.number);
    case CommandStatus::Ending::kExited:
      break;
  }
  std::string text = "exit status " + std::to_string(status.number);
  if (status.number > 128 && status.number - 128 < NSIG) {
    text += ", as a shell reports " + signal_name(status.number - 128);
  }
  return text;
}

CommandStatus run_command(const std::string& command, const std::function<void()>& every_second) {
  // Whatever we wrote must reach the console before the model writes to it.
  std::fflush(stdout);
  std::fflush(stderr);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return {CommandStatus::Ending::kNotStarted, 0};
  int wait_status = 0;
  if (!wait_for(pid, every_second, wait_status)) return {CommandStatus::Ending::kNotStarted, 0};
  return decode_wait_status(wait_status);
}

}  // namespace kalvorin
