// The operating system's environment.
#include "platform/env.h"

#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/units.h"

namespace kalvorin {

// The default for every_second stands on Env's declaration alone, so a call made directly on a
// SystemEnv must pass both arguments.
CommandStatus SystemEnv::run_command(const std::string& command,
                                     const std::function<void()>& every_second) {
  // Passing the address of shell_ lets every command run by this object share one ShellCheck.
  return kalvorin::run_command(command, every_second, &shell_);
}
// Without the namespace prefix the name would find this member, which would then call itself
// without end.
bool SystemEnv::file_exists(const std::string& name) { return kalvorin::file_exists(name); }
FileInquiry SystemEnv::inquire(const std::string& name) { return inquire_file(name); }
bool SystemEnv::file_delete(const std::string& name) { return kalvorin::file_delete(name); }
int SystemEnv::file_remove_if_present(const std::string& name) {
  return kalvorin::file_remove_if_present(name);
}
bool SystemEnv::file_rename(const std::string& from, const std::string& to) {
  return os::rename_replacing(from, to);
}
void SystemEnv::sleep_milliseconds(long milliseconds) {
  kalvorin::sleep_milliseconds(milliseconds);
}
ClockReading SystemEnv::wall_clock() { return clock_now(); }
double SystemEnv::monotonic_seconds() { return kalvorin::monotonic_seconds(); }
std::unique_ptr<DirWatcher> SystemEnv::dir_watcher() { return make_dir_watcher(); }

bool SystemEnv::read_file(const std::string& path, std::string& contents) {
  return read_regular_file(path, contents);
}
std::unique_ptr<FileReader> SystemEnv::open_reader(const std::string& path) {
  auto reader = std::make_unique<RegularFileReader>(path);
  // A constructor returns no result, so a refused path shows only here; the reader is destroyed on
  // the way out and callers get nullptr.
  if (!reader->opened()) return nullptr;
  return reader;
}
std::unique_ptr<FileWriter> SystemEnv::open_fresh(const std::string& path) {
  const int fd = open_fresh_file(path);
  if (fd < 0) return nullptr;
  // The writer owns the descriptor from here on and closes it in its destructor.
  return std::make_unique<DescriptorWriter>(fd);
}
std::unique_ptr<FileWriter> SystemEnv::open_appending_at(const std::string& path,
                                                         std::uint64_t length) {
  // The cast keeps the value of lengths up to 2^63 - 1.
  const int fd = os::open_for_appending_at(path, static_cast<std::int64_t>(length));
  if (fd < 0) return nullptr;
  return std::make_unique<DescriptorWriter>(fd);
}
bool SystemEnv::same_file(const std::string& a, const std::string& b) {
  os::FileIdentity first;
  os::FileIdentity second;
  // Both lookups must succeed before the comparison counts: two untouched identities (volume 0,
  // index 0) are equal, so two missing names would otherwise pass as one file.
  return os::path_identity(a, first) && os::path_identity(b, second) && first == second;
}
std::string SystemEnv::resolved_path(const std::string& path) { return os::resolved_path(path); }
bool SystemEnv::change_directory(const std::string& path) { return os::change_directory(path); }
std::string SystemEnv::current_directory() { return os::current_directory(); }

}  // namespace kalvorin
