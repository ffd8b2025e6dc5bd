// POSIX forms of the checks on files that may have been planted.
#include "platform/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace kalvorin {
namespace {

// The directory part of PATH ("." when it has none).
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int open_fresh_file(const std::string& path) {
  // A directory is not removed; the exclusive create then fails on it.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
    return -1;
  }
  for (;;) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != EINTR) return -1;
  }
}

FileInquiry inquire_file(const std::string& path) {
  if (path.empty()) return FileInquiry::kAbsent;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return FileInquiry::kPresent;
  if (errno != ENOENT) return FileInquiry::kFailed;
  // Missing: a missing file in a directory that is there, or no directory.
  struct stat dir {};
  if (::stat(directory_of(path).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    return FileInquiry::kFailed;
  }
  return FileInquiry::kAbsent;
}

bool writable_by_others(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace kalvorin
