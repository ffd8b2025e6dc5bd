// Commands run through the system directory's cmd.exe with the console
// inherited (Windows).
#include "platform/command.h"

#include <windows.h>

#include <climits>
#include <cstdio>

#include "platform/windows/wide_text.h"

namespace kalvorin {

CommandStatus decode_wait_status(int wait_status) {
  return {CommandStatus::Ending::kExited, wait_status};
}

// Windows has no signals: a crash ends the process with an exception code,
// which is its exit status.
std::string describe_command_status(const CommandStatus& status) {
  if (status.ending == CommandStatus::Ending::kNotStarted) return "could not be started";
  return "exit status " + std::to_string(status.number);
}

// cmd.exe runs every line.
bool command_starts_directly(const std::string&, ShellCheck&) { return false; }

CommandStatus run_command(const std::string& command, const std::function<void()>& every_second,
                          ShellCheck*) {
  const CommandStatus not_started{CommandStatus::Ending::kNotStarted, 0};
  // Whatever we wrote must reach the console before the model writes to it.
  std::fflush(stdout);
  std::fflush(stderr);
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return not_started;
  const std::wstring interpreter = std::wstring(directory, length) + L"\\cmd.exe";
  std::wstring text;
  if (!os::widen(command, text)) return not_started;
  // /s with the command in one more pair of quotes: cmd.exe takes off exactly
  // that pair, so a command that starts with a quoted program name and has
  // quoted arguments reaches it unchanged.
  std::wstring line = L"\"" + interpreter + L"\" /s /c \"" + text + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return not_started;
  CloseHandle(process.hThread);
  if (every_second) {
    while (WaitForSingleObject(process.hProcess, 1000) == WAIT_TIMEOUT) every_second();
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  const bool known = GetExitCodeProcess(process.hProcess, &status) != 0;
  CloseHandle(process.hProcess);
  if (!known) return not_started;
  // A status that reads as negative (exit(-1), or a crash's exception code)
  // is reported as 255, as a POSIX shell does, so that it never passes for a
  // command that could not be started.
  return decode_wait_status(status > static_cast<DWORD>(INT_MAX) ? 255 : static_cast<int>(status));
}

}  // namespace kalvorin
