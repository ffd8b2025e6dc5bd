// The process on Windows.
#include "platform/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace kalvorin::os {

// Wraps the Windows calls for arguments, streams, directories and thread priority so that callers
// see UTF-8 and plain results. Arguments are read again from the wide command line only when argv
// is the C runtime's own array; a caller's own array, or a failed split, is copied as it stands.
// Failures come back as false or an empty string.
std::vector<std::string> process_arguments(int argc, char** argv) {
  if (argv == __argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
      std::vector<std::string> arguments;
      for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
      // The pointers and their strings are one block, so a single LocalFree releases them, after
      // narrow has made its copies.
      LocalFree(wide);
      return arguments;
    }
  }
  return std::vector<std::string>(argv, argv + argc);
}

void prepare_standard_streams() {
  // Text mode would write each line feed as a carriage return and a line feed.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  // The status line moves the cursor with terminal sequences.
  HANDLE error_handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(error_handle, &mode))
    SetConsoleMode(error_handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool change_directory(const std::string& path) {
  std::wstring wide;
  return widen(path, wide) && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::string current_directory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring path(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, path.data());
  // The first call counts the terminating null, the second does not: C:\ab gives 6, then 5. A
  // count of length or more means the path grew between the calls.
  if (written == 0 || written >= length) return {};
  path.resize(written);
  return narrow(path);
}

bool stream_is_terminal(std::FILE* stream) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, so redirected streams give false.
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void lower_thread_priority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace kalvorin::os
