// Temporary files through GetTempFileNameW, which creates the file under a
// name that no other file has.
#include "platform/temp_file.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace kalvorin {

std::string create_temporary_file(std::string_view prefix) {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring wide_prefix;
  if (!os::widen(std::string(prefix), wide_prefix)) return {};
  wchar_t name[MAX_PATH + 1];
  // Only the first three characters of the prefix go into the name.
  if (GetTempFileNameW(directory, wide_prefix.c_str(), 0, name) == 0) return {};
  return os::narrow(name);
}

}  // namespace kalvorin
