// The operating system's environment, and the switch that lets tests
// replace it.
#include "platform/env.h"

#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/units.h"

namespace kalvorin {
namespace {

class SystemEnv final : public Env {
 public:
  CommandStatus run_command(const std::string& command,
                            const std::function<void()>& every_second) override {
    return kalvorin::run_command(command, every_second);
  }
  bool file_exists(const std::string& name) override { return kalvorin::file_exists(name); }
  FileInquiry inquire(const std::string& name) override { return inquire_file(name); }
  bool file_delete(const std::string& name) override { return kalvorin::file_delete(name); }
  bool file_rename(const std::string& from, const std::string& to) override {
    return os::rename_replacing(from, to);
  }
  void sleep_milliseconds(long milliseconds) override {
    kalvorin::sleep_milliseconds(milliseconds);
  }
  ClockReading wall_clock() override { return clock_now(); }
  double monotonic_seconds() override { return kalvorin::monotonic_seconds(); }
  std::unique_ptr<DirWatcher> dir_watcher() override { return make_dir_watcher(); }
};

Env* g_replacement = nullptr;

}  // namespace

Env& posix_env() {
  static SystemEnv instance;
  return instance;
}

Env& env() { return g_replacement != nullptr ? *g_replacement : posix_env(); }

void set_env(Env* replacement) { g_replacement = replacement; }

}  // namespace kalvorin
