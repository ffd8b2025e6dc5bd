// Commands run through /bin/sh -c with the console inherited (POSIX), or,
// for a plain command line, its program started directly as the shell has
// been seen to start it.
#include "platform/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

#include "platform/file_system.h"
#include "platform/posix/shell_imitation.h"
#include "platform/process.h"
#include "platform/shell_check.h"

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
  os::FileIdentity named;
  os::FileIdentity current;
  return path[0] == '/' && os::path_identity(path, named) && os::path_identity(".", current) &&
         named == current;
}

bool is_executable_file(const std::string& file) {
  return os::entry_kind(file) == os::EntryKind::kRegular &&
         faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0;
}

// The shell waits for its program and reports a signal that ended it as
// 128 plus the signal's number, naming the signal on standard error.
CommandStatus as_the_shell_reports(int wait_status) {
  if (!WIFSIGNALED(wait_status)) return decode_wait_status(wait_status);
  const int signal = WTERMSIG(wait_status);
  const std::string report = os::shell_signal_report(signal, WCOREDUMP(wait_status));
  if (!report.empty()) {
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
  }
  return {CommandStatus::Ending::kExited, 128 + signal};
}

// How the shell would start a plain command line.
struct DirectStart {
  std::vector<std::string> words;
  std::string file;
  const std::vector<std::string>* environment = nullptr;
};

// False when only the shell can run COMMAND. The shell is probed only for
// a plain line, so that other lines cost nothing more.
bool prepare_direct_start(const std::string& command, ShellCheck& shell, DirectStart& start) {
  start.words = plain_command_words(command);
  if (start.words.empty()) return false;
  const ShellFindings& findings = shell.current();
  if (!findings.direct_start) return false;
  start.environment = &findings.environment;
  start.file = os::program_file(start.words.front());
  return !start.file.empty();
}

// Starts the program of a plain command line as the shell would; false
// when the shell has to run the line instead.
bool start_directly(const std::string& command, ShellCheck* shell, pid_t& pid) {
  DirectStart start;
  if (shell == nullptr || !prepare_direct_start(command, *shell, start)) return false;
  return os::spawn_program(start.file, start.words, *start.environment, nullptr, nullptr, pid);
}

}  // namespace

namespace os {

std::vector<std::string> environment_as_the_shell_makes() {
  std::vector<std::string> entries;
  bool pwd_named = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    // The shell drops what it cannot hold as a variable.
    if (equals == std::string_view::npos || !is_shell_name(text.substr(0, equals))) continue;
    if (text.substr(0, equals) == "PWD") {
      pwd_named = is_current_directory(*entry + equals + 1);
      if (!pwd_named) continue;
    }
    entries.emplace_back(text);
  }
  if (!pwd_named) {
    const std::string directory = current_directory();
    if (directory.empty()) return {};
    entries.push_back("PWD=" + directory);
  }
  return entries;
}

std::string program_file(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return is_executable_file(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};  // each shell has a search path of its own
  // Some shells read a "%" in an entry as an option of the search.
  if (std::strchr(path, '%') != nullptr) return {};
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

std::string shell_signal_report(int signal, bool core_dumped) {
  if (signal == SIGINT || signal == SIGPIPE) return {};
  const char* name = strsignal(signal);
  std::string line = name != nullptr ? name : "Signal " + std::to_string(signal);
  if (core_dumped) line += " (core dumped)";
  return line + '\n';
}

bool spawn_program(const std::string& file, const std::vector<std::string>& words,
                   const std::vector<std::string>& environment,
                   const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, pid_t& pid) {
  auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
  };
  const std::vector<char*> argv = pointers(words);
  const std::vector<char*> envp = pointers(environment);
  return posix_spawn(&pid, file.c_str(), actions, attributes, argv.data(), envp.data()) == 0;
}

}  // namespace os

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

bool command_starts_directly(const std::string& command, ShellCheck& shell) {
  DirectStart start;
  return prepare_direct_start(command, shell, start);
}

CommandStatus run_command(const std::string& command, const std::function<void()>& every_second,
                          ShellCheck* shell) {
  // Whatever we wrote must reach the console before the model writes to it.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  int wait_status = 0;
  const bool direct = start_directly(command, shell, pid);
  if (!direct) {
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
      return {CommandStatus::Ending::kNotStarted, 0};
  }
  if (!wait_for(pid, every_second, wait_status)) return {CommandStatus::Ending::kNotStarted, 0};
  return direct ? as_the_shell_reports(wait_status) : decode_wait_status(wait_status);
}

}  // namespace kalvorin
