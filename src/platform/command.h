// Running a command line through the command interpreter.
#ifndef KALVORIN_PLATFORM_COMMAND_H_
#define KALVORIN_PLATFORM_COMMAND_H_

#include <functional>
#include <string>
#include <vector>

namespace kalvorin {

// How a command ended.
struct CommandStatus {
  enum class Ending { kExited, kSignalled, kNotStarted };
  Ending ending = Ending::kExited;
  int number = 0;  // the exit status, or the signal that ended the command

  bool started() const { return ending != Ending::kNotStarted; }
  // Anything but an exit with status 0.
  bool failed() const { return ending != Ending::kExited || number != 0; }
};

// The ending that a wait status of the system reports.
CommandStatus decode_wait_status(int wait_status);

// "exit status 3", "signal 9 (Killed)", "could not be started". A shell
// reports a command that a signal ended as 128 plus the signal's number;
// such a status names the signal as well.
std::string describe_command_status(const CommandStatus& status);

// The words of COMMAND when the shell would take it as one program with
// plain arguments: blank-separated words of letters, digits and _./+,:@%=-
// only, the first neither an assignment nor a builtin or reserved word of
// the shell. Empty for any other line, which only the shell can run.
std::vector<std::string> plain_command_words(const std::string& command);

class ShellCheck;

// Whether run_command would start COMMAND's program without the shell: a
// plain line whose program the shell would find as an executable file, the
// shell having been seen to start it that same way. Always false on
// Windows, where the interpreter runs every line.
bool command_starts_directly(const std::string& command, ShellCheck& shell);

// Runs `command` through /bin/sh -c (cmd /c on Windows) with the console
// inherited and waits for it. EVERY_SECOND, when given, is called about once
// a second while the command runs. Given a SHELL check, a plain command line
// (above) on POSIX starts its program directly when the shell would find and
// start the very same program, with the environment the shell passes on,
// and ends as the shell reports it; otherwise, and when that start fails,
// the shell runs the line.
CommandStatus run_command(const std::string& command,
                          const std::function<void()>& every_second = {},
                          ShellCheck* shell = nullptr);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_COMMAND_H_
