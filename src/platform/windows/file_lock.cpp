// The lock of a working folder, through LockFileEx on a file in it
// (Windows).
#include "platform/file_lock.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "platform/windows/wide_text.h"

namespace kalvorin {
namespace {

HANDLE as_handle(std::intptr_t descriptor) { return reinterpret_cast<HANDLE>(descriptor); }

}  // namespace

FileLock::Result FileLock::take(const std::string& name) {
  release();
  std::wstring wide;
  if (!os::widen(name, wide)) {
    error_ = EINVAL;
    return Result::kFailed;
  }
  // Not inherited by the model processes; a link in the name's place is
  // opened as itself, never followed.
  const HANDLE file = CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = os::errno_from_last_error();
    return Result::kFailed;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    const DWORD failure = GetLastError();
    error_ = os::errno_from_last_error();
    CloseHandle(file);
    return failure == ERROR_LOCK_VIOLATION ? Result::kHeldElsewhere : Result::kFailed;
  }
  descriptor_ = reinterpret_cast<std::intptr_t>(file);
  name_ = name;
  return Result::kTaken;
}

void FileLock::release() {
  if (descriptor_ < 0) return;
  const HANDLE file = as_handle(descriptor_);
  OVERLAPPED whole{};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  std::wstring wide;
  if (os::widen(name_, wide)) DeleteFileW(wide.c_str());
  descriptor_ = -1;
  name_.clear();
}

}  // namespace kalvorin
