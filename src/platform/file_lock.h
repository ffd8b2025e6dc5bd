// An exclusive lock on a file, so that two jobs cannot share one working
// folder. The system lets go of the lock when the process ends, however it
// ends, so a job that was killed never blocks the next one.
#ifndef KALVORIN_PLATFORM_FILE_LOCK_H_
#define KALVORIN_PLATFORM_FILE_LOCK_H_

#include <cstdint>
#include <string>

namespace kalvorin {

class FileLock {
 public:
  enum class Result { kTaken, kHeldElsewhere, kFailed };

  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates NAME when it is missing (never through a symbolic link) and
  // locks it without waiting. kHeldElsewhere: another process holds it;
  // kFailed: it could not be opened or locked, error() says why.
  Result take(const std::string& name);
  // Deletes the file and lets the lock go; nothing when no lock is held.
  void release();
  // The system's error number of the last failure.
  int error() const { return error_; }

 private:
  std::intptr_t descriptor_ = -1;  // a descriptor, or a handle on Windows
  std::string name_;
  int error_ = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_FILE_LOCK_H_
