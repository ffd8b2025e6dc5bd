// The operating system's environment.
#include "platform/env.h"

#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/units.h"

namespace kalvorin {

CommandStatus SystemEnv::run_command(const std::string& command,
                                     const std::function<void()>& every_second) {
  return kalvorin::run_command(command, every_second);
}
bool SystemEnv::file_exists(const std::string& name) { return kalvorin::file_exists(name); }
FileInquiry SystemEnv::inquire(const std::string& name) { return inquire_file(name); }
bool SystemEnv::file_delete(const std::string& name) { return kalvorin::file_delete(name); }
bool SystemEnv::file_rename(const std::string& from, const std::string& to) {
  return os::rename_replacing(from, to);
}
void SystemEnv::sleep_milliseconds(long milliseconds) {
  kalvorin::sleep_milliseconds(milliseconds);
}
ClockReading SystemEnv::wall_clock() { return clock_now(); }
double SystemEnv::monotonic_seconds() { return kalvorin::monotonic_seconds(); }

}  // namespace kalvorin
