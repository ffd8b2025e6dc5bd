// Commands run through the system directory's cmd.exe with the console
// inherited (Windows).
#include "platform/command.h"

#include <windows.h>

#include <climits>
#include <cstdio>

#include "platform/windows/wide_text.h"

namespace kalvorin {

int run_command(const std::string& command) {
  // Whatever we wrote must reach the console before the model writes to it.
  std::fflush(stdout);
  std::fflush(stderr);
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return -1;
  const std::wstring interpreter = std::wstring(directory, length) + L"\\cmd.exe";
  std::wstring text;
  if (!os::widen(command, text)) return -1;
  // /s with the command in one more pair of quotes: cmd.exe takes off exactly
  // that pair, so a command that starts with a quoted program name and has
  // quoted arguments reaches it unchanged.
  std::wstring line = L"\"" + interpreter + L"\" /s /c \"" + text + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const bool known = GetExitCodeProcess(process.hProcess, &status) != 0;
  CloseHandle(process.hProcess);
  if (!known) return -1;
  // A status that reads as negative (exit(-1), or a crash's exception code)
  // is reported as 255, as a POSIX shell does, so that it never passes for a
  // command that could not be started.
  return status > static_cast<DWORD>(INT_MAX) ? 255 : static_cast<int>(status);
}

}  // namespace kalvorin
