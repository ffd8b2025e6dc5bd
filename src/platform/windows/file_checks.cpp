// Windows forms of the checks on files that may have been planted.
#include "platform/file_checks.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/windows/wide_text.h"

namespace kalvorin {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The directory part of PATH ("." when it has none); either slash counts.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

}  // namespace

int open_fresh_file(const std::string& path) {
  std::wstring wide;
  if (!os::widen(path, wide)) {
    errno = EINVAL;
    return -1;
  }
  // A link (a reparse point) is removed as itself, never followed.
  if (!DeleteFileW(wide.c_str())) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_ACCESS_DENIED) {
      errno = os::errno_from_last_error();
      return -1;
    }
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = os::errno_from_last_error();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EIO;
  }
  return fd;
}

FileInquiry inquire_file(const std::string& path) {
  if (path.empty()) return FileInquiry::kAbsent;
  std::wstring wide;
  if (!os::widen(path, wide)) return FileInquiry::kFailed;
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return FileInquiry::kPresent;
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return FileInquiry::kFailed;
  // Missing: a missing file in a directory that is there, or no directory.
  return os::entry_kind(directory_of(path)) == os::EntryKind::kDirectory ? FileInquiry::kAbsent
                                                                        : FileInquiry::kFailed;
}

// Who may write into a directory is a matter of its access list on
// Windows, which this check does not read.
bool writable_by_others(const std::string&) { return false; }

}  // namespace kalvorin
