// UTF-8 and UTF-16 conversions, and Windows errors as errno values.
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cerrno>

namespace kalvorin::os {

// Converts text in two passes, one call to measure and one to fill a buffer of exactly that size,
// and maps Windows errors to errno values. Lengths are passed explicitly, so the results count no
// terminating null. Bad UTF-8 makes widen fail, while narrow has only an empty string to report
// failure with.
bool widen(const std::string& text, std::wstring& wide) {
  wide.clear();
  // The conversion call treats a length of 0 as an error, so empty text must succeed here.
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) ==
         length;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With no flags set, an unpaired surrogate becomes the replacement character instead of failing
  // the call.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

// Call this straight after the failing call, since another Windows call may overwrite the thread's
// last error.
int errno_from_last_error() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    // This is the error MultiByteToWideChar sets for malformed UTF-8, so a failed widen reads as
    // EINVAL.
    case ERROR_NO_UNICODE_TRANSLATION:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace kalvorin::os
