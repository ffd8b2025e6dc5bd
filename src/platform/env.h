// The operating system as the program sees it during a run: commands, file
// names and contents, the working directory, pauses and clocks. Code that
// polls, retries, times out or reads and writes files outside the unit table
// goes through an Env passed to it, so that a test can put a double in its
// place (a clock that only moves when asked, files in memory, a disk that
// fails); the unit table keeps working on real files.
#ifndef KALVORIN_PLATFORM_ENV_H_
#define KALVORIN_PLATFORM_ENV_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/dir_watcher.h"
#include "platform/file_checks.h"
#include "platform/shell_check.h"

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
  // Deletes the file NAME when there is one (never a directory): 0 when it
  // is gone or was never there, otherwise the system's error number.
  virtual int file_remove_if_present(const std::string& name) = 0;
  // Renames FROM to TO, replacing TO; false on failure.
  virtual bool file_rename(const std::string& from, const std::string& to) = 0;
  virtual void sleep_milliseconds(long milliseconds) = 0;
  // Local date and time.
  virtual ClockReading wall_clock() = 0;
  // Seconds since a fixed point, unaffected by changes of the wall clock.
  virtual double monotonic_seconds() = 0;

  // The whole contents of the regular file PATH; false when it cannot be
  // read.
  virtual bool read_file(const std::string& path, std::string& contents) = 0;
  // PATH read piece by piece; nullptr when it is no regular file that could
  // be opened.
  virtual std::unique_ptr<FileReader> open_reader(const std::string& path) = 0;
  // A new file in place of whatever had the name PATH (a link is removed,
  // never written through); nullptr on failure.
  virtual std::unique_ptr<FileWriter> open_fresh(const std::string& path) = 0;
  // The existing file PATH cut to its first LENGTH bytes and written on
  // after them (a link in its place is refused); nullptr on failure.
  virtual std::unique_ptr<FileWriter> open_appending_at(const std::string& path,
                                                        std::uint64_t length) = 0;
  // True when A and B name one file (a hard link or another path to it).
  virtual bool same_file(const std::string& a, const std::string& b) = 0;
  // The absolute path of an existing file, links followed; empty when it
  // cannot be resolved.
  virtual std::string resolved_path(const std::string& path) = 0;
  virtual bool change_directory(const std::string& path) = 0;
  // The working directory; empty when it cannot be found.
  virtual std::string current_directory() = 0;
  // A watcher of directory changes, or none (then polling alone): none
  // unless the environment offers one.
  virtual std::unique_ptr<DirWatcher> dir_watcher() { return nullptr; }
};

// The operating system itself (POSIX or Windows, as built). It holds only
// what it has seen of the shell, so a run may make its own.
class SystemEnv final : public Env {
 public:
  CommandStatus run_command(const std::string& command,
                            const std::function<void()>& every_second) override;
  bool file_exists(const std::string& name) override;
  FileInquiry inquire(const std::string& name) override;
  bool file_delete(const std::string& name) override;
  int file_remove_if_present(const std::string& name) override;
  bool file_rename(const std::string& from, const std::string& to) override;
  void sleep_milliseconds(long milliseconds) override;
  ClockReading wall_clock() override;
  double monotonic_seconds() override;
  bool read_file(const std::string& path, std::string& contents) override;
  std::unique_ptr<FileReader> open_reader(const std::string& path) override;
  std::unique_ptr<FileWriter> open_fresh(const std::string& path) override;
  std::unique_ptr<FileWriter> open_appending_at(const std::string& path,
                                                std::uint64_t length) override;
  bool same_file(const std::string& a, const std::string& b) override;
  std::string resolved_path(const std::string& path) override;
  bool change_directory(const std::string& path) override;
  std::string current_directory() override;
  std::unique_ptr<DirWatcher> dir_watcher() override;

 private:
  ShellCheck shell_;
};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_ENV_H_
