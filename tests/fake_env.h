// A test double of the environment: a clock that moves only when the code
// sleeps (or the test advances it), and a command recorder. File names are
// the real file system's, as the unit table's are.
#ifndef KALVORIN_TESTS_FAKE_ENV_H_
#define KALVORIN_TESTS_FAKE_ENV_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace kalvorin::testing {

class FakeEnv : public Env {
 public:
  // Given to a run context in place of the operating system.
  FakeEnv() = default;
  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

  // Every command asked for, in order; ON_COMMAND (when set) plays the
  // command's part and gives its exit status (-1: it could not be started).
  std::vector<std::string> commands;
  std::function<int(const std::string&)> on_command;
  // Called at every pause with the clock already advanced.
  std::function<void()> on_sleep;
  std::vector<long> sleeps;  // milliseconds of every pause
  double now_seconds = 0.0;
  ClockReading wall = {2026, 1, 1, 0, 0, 0, 0, 0};

  void advance(double seconds) { now_seconds += seconds; }
  double slept_seconds() const {
    long total = 0;
    for (long ms : sleeps) total += ms;
    return total / 1000.0;
  }

  CommandStatus run_command(const std::string& command,
                            const std::function<void()>& /*every_second*/) override {
    commands.push_back(command);
    const int status = on_command ? on_command(command) : 0;
    if (status < 0) return {CommandStatus::Ending::kNotStarted, 0};
    return {CommandStatus::Ending::kExited, status};
  }
  bool file_exists(const std::string& name) override { return system_.file_exists(name); }
  FileInquiry inquire(const std::string& name) override { return system_.inquire(name); }
  bool file_delete(const std::string& name) override { return system_.file_delete(name); }
  int file_remove_if_present(const std::string& name) override {
    return system_.file_remove_if_present(name);
  }
  bool file_rename(const std::string& from, const std::string& to) override {
    return system_.file_rename(from, to);
  }
  void sleep_milliseconds(long milliseconds) override {
    sleeps.push_back(milliseconds);
    if (milliseconds > 0) now_seconds += milliseconds / 1000.0;
    if (on_sleep) on_sleep();
  }
  ClockReading wall_clock() override { return wall; }
  double monotonic_seconds() override { return now_seconds; }
  bool read_file(const std::string& path, std::string& contents) override {
    return system_.read_file(path, contents);
  }
  std::unique_ptr<FileReader> open_reader(const std::string& path) override {
    return system_.open_reader(path);
  }
  std::unique_ptr<FileWriter> open_fresh(const std::string& path) override {
    return system_.open_fresh(path);
  }
  std::unique_ptr<FileWriter> open_appending_at(const std::string& path,
                                                std::uint64_t length) override {
    return system_.open_appending_at(path, length);
  }
  bool same_file(const std::string& a, const std::string& b) override {
    return system_.same_file(a, b);
  }
  std::string resolved_path(const std::string& path) override {
    return system_.resolved_path(path);
  }
  bool change_directory(const std::string& path) override { return system_.change_directory(path); }
  std::string current_directory() override { return system_.current_directory(); }
  // The system's directory watcher when OFFER_WATCHER is set; none otherwise.
  bool offer_watcher = false;
  std::unique_ptr<DirWatcher> dir_watcher() override {
    return offer_watcher ? make_dir_watcher() : nullptr;
  }

 private:
  SystemEnv system_;  // the file operations are real
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_FAKE_ENV_H_
