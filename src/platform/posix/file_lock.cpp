// The lock of a working folder, through flock on a file in it (POSIX).
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kalvorin {
namespace {

// The holder deletes the file as it lets go; a process that opened it just
// before locks a file no longer in the folder and must try again.
constexpr int kAttempts = 10;

bool still_named(int descriptor, const std::string& name) {
  struct stat held {
  }, named{};
  return fstat(descriptor, &held) == 0 && stat(name.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::Result FileLock::take(const std::string& name) {
  release();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Read-only is enough for the lock; close-on-exec keeps it from the
    // model processes, which would otherwise hold it after the job.
    const int descriptor = open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
      error_ = errno;
      return Result::kFailed;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      error_ = errno;
      close(descriptor);
      return error_ == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kFailed;
    }
    if (still_named(descriptor, name)) {
      descriptor_ = descriptor;
      name_ = name;
      return Result::kTaken;
    }
    close(descriptor);
  }
  error_ = EAGAIN;
  return Result::kFailed;
}

void FileLock::release() {
  if (descriptor_ < 0) return;
  // Deleted while still locked, so that no other job can lock this file
  // after it has been let go and before it is gone.
  unlink(name_.c_str());
  close(static_cast<int>(descriptor_));
  descriptor_ = -1;
  name_.clear();
}

}  // namespace kalvorin
