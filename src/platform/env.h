// The operating system as the program sees it during a run: commands, file
// names, pauses and clocks. Code that polls, retries or times out goes
// through env(), so that a test can put a double in its place; the unit
// table keeps working on real files.
#ifndef KALVORIN_PLATFORM_ENV_H_
#define KALVORIN_PLATFORM_ENV_H_

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/dir_watcher.h"
#include "platform/file_checks.h"

namespace kalvorin {

class Env {
 public:
  virtual ~Env() = default;

  // Runs COMMAND through the command interpreter with the console inherited
  // and waits for it, calling EVERY_SECOND (when given) about once a second
  // meanwhile.
  virtual CommandStatus run_command(const std::string& command,
                                    const std::function<void()>& every_second = {}) = 0;
  virtual bool file_exists(const std::string& name) = 0;
  // Whether NAME exists, telling a failed inquiry (its directory gone or
  // closed to us, an I/O error) from a missing file. A double that knows
  // no failures answers from file_exists().
  virtual FileInquiry inquire(const std::string& name) {
    return file_exists(name) ? FileInquiry::kPresent : FileInquiry::kAbsent;
  }
  // False when the file could not be deleted.
  virtual bool file_delete(const std::string& name) = 0;
  // Renames FROM to TO, replacing TO; false on failure.
  virtual bool file_rename(const std::string& from, const std::string& to) = 0;
  virtual void sleep_milliseconds(long milliseconds) = 0;
  // Local date and time.
  virtual ClockReading wall_clock() = 0;
  // Seconds since a fixed point, unaffected by changes of the wall clock.
  virtual double monotonic_seconds() = 0;
  // A watcher of directory changes, or none (then polling alone): none
  // unless the environment offers one.
  virtual std::unique_ptr<DirWatcher> dir_watcher() { return nullptr; }
};

// The operating system itself (POSIX or Windows, as built; the name is
// kept from the POSIX-only days).
Env& posix_env();

// The environment in use: posix_env() unless a test has put another in place.
Env& env();

// Puts ENV in place (nullptr: the operating system again). For tests.
void set_env(Env* replacement);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_ENV_H_
