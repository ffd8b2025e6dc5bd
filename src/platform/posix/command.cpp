// Commands run through /bin/sh -c with the console inherited (POSIX), or,
// for a plain command line, its program started directly as the shell
// would start it.
#include "platform/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/process.h"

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

bool is_shell_name(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool is_current_directory(const char* path) {
  struct stat named {};
  struct stat current {};
  return path[0] == '/' && stat(path, &named) == 0 && stat(".", &current) == 0 &&
         named.st_dev == current.st_dev && named.st_ino == current.st_ino;
}

// The environment the shell passes on: its own less the entries whose
// names it cannot hold, with PWD set to the physical working directory
// unless it names that directory already. False when this process's
// environment would not pass unchanged but for PWD, or the directory is
// unknown: the shell then runs the line.
struct Environment {
  std::vector<std::string> entries;  // PWD only; the rest stays in environ
  std::vector<char*> pointers;
};

bool shell_environment(Environment& environment) {
  bool pwd_named = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || !is_shell_name(text.substr(0, equals))) return false;
    if (text.substr(0, equals) == "PWD") {
      pwd_named = is_current_directory(*entry + equals + 1);
      if (!pwd_named) continue;
    }
    environment.pointers.push_back(*entry);
  }
  if (!pwd_named) {
    const std::string directory = os::current_directory();
    if (directory.empty()) return false;
    environment.entries.push_back("PWD=" + directory);
    environment.pointers.push_back(environment.entries.back().data());
  }
  environment.pointers.push_back(nullptr);
  return true;
}

bool is_executable_file(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0;
}

// The file the shell would execute for PROGRAM: the name itself when it
// holds a slash, else the first name along PATH that exists. Empty when
// that file is not an executable regular file (the shells differ there) or
// nothing is found (the shell reports it).
std::string program_file(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return is_executable_file(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};  // each shell has a search path of its own
  std::string_view rest(path);
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    // An empty entry is the working directory.
    const std::string file = directory.empty() ? program : std::string(directory) + "/" + program;
    if (access(file.c_str(), F_OK) == 0) return is_executable_file(file) ? file : std::string();
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

// The shell waits for its program and reports a signal that ended it as
// 128 plus the signal's number, naming the signal on standard error except
// for an interrupt or a broken pipe.
CommandStatus as_the_shell_reports(int wait_status) {
  if (!WIFSIGNALED(wait_status)) return decode_wait_status(wait_status);
  const int signal = WTERMSIG(wait_status);
  if (signal != SIGINT && signal != SIGPIPE) {
    std::string line = strsignal(signal);
    if (WCOREDUMP(wait_status)) line += " (core dumped)";
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  return {CommandStatus::Ending::kExited, 128 + signal};
}

// How the shell would start a plain command line.
struct DirectStart {
  std::vector<std::string> words;
  std::string file;
  Environment environment;
};

// False when only the shell can run COMMAND.
bool prepare_direct_start(const std::string& command, DirectStart& start) {
  start.words = plain_command_words(command);
  if (start.words.empty() || !shell_environment(start.environment)) return false;
  start.file = program_file(start.words.front());
  return !start.file.empty();
}

// Starts the program of a plain command line as the shell would; false
// when the shell has to run the line instead.
bool start_directly(const std::string& command, pid_t& pid) {
  DirectStart start;
  if (!prepare_direct_start(command, start)) return false;
  std::vector<char*> argv;
  for (std::string& word : start.words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return posix_spawn(&pid, start.file.c_str(), nullptr, nullptr, argv.data(),
                     start.environment.pointers.data()) == 0;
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

bool command_starts_directly(const std::string& command) {
  DirectStart start;
  return prepare_direct_start(command, start);
}

CommandStatus run_command(const std::string& command, const std::function<void()>& every_second) {
  // Whatever we wrote must reach the console before the model writes to it.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  int wait_status = 0;
  if (start_directly(command, pid)) {
    if (!wait_for(pid, every_second, wait_status)) return {CommandStatus::Ending::kNotStarted, 0};
    return as_the_shell_reports(wait_status);
  }
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return {CommandStatus::Ending::kNotStarted, 0};
  if (!wait_for(pid, every_second, wait_status)) return {CommandStatus::Ending::kNotStarted, 0};
  return decode_wait_status(wait_status);
}

}  // namespace kalvorin
