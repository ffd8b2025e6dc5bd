// TRANSITIONAL: the context of unconverted code, and the old free functions
// forwarding to it.
#include "base/legacy_context.h"

#include "base/line_reads.h"
#include "platform/args.h"

namespace kalvorin {
namespace {
SystemEnv& system_env() {
  // Finished before the context that takes it as constructor argument, and so destroyed after it:
  // the context's Env pointer stays valid for the context's whole life.
  static SystemEnv system;
  return system;
}
}  // namespace

RunContext& legacy_context() {
  // Built at the first call, so the global references below can bind to its members during static
  // initialisation.
  static RunContext context(system_env());
  return context;
}

void reset_legacy_context() {
  // The Env, the arguments, diagnostic_tag and normal_termination are not touched here; a test
  // that replaced the Env puts it back with set_env(nullptr).
  RunContext& ctx = legacy_context();
  ctx.console.flush();
  ctx.units.close_all();
  ctx.units.forget_opened_files();
  ctx.ERROR_TEXT.clear();
  // This and WAIT repeat the member initialisers in RunContext, so a new default has to be changed
  // in both places.
  ctx.VERBOSE = 3;
  ctx.WAIT = 0.001;
}

// These three are references to the context's members, not copies: a write under either name is
// seen under the other. They are bound during static initialisation, so initialisers in other
// source files, whose order against this one is not fixed, should call legacy_context() instead.
std::string& ERROR_TEXT = legacy_context().ERROR_TEXT;
int& VERBOSE = legacy_context().VERBOSE;
double& WAIT = legacy_context().WAIT;

Env& env() { return legacy_context().env(); }
void set_env(Env* replacement) {
  // The context keeps a pointer to the replacement, which must therefore outlive its use; null
  // puts the system's own Env back.
  legacy_context().set_env(replacement != nullptr ? *replacement : system_env());
}

void args_set(int argc, char** argv) { legacy_context().arguments = program_arguments(argc, argv); }
std::string args_get(int n) { return argument(legacy_context().arguments, n); }

void console_write_line(std::string_view text) { legacy_context().console.write_line(text); }
long console_line_count() { return legacy_context().console.line_count(); }
void console_write_error_line(std::string_view text) {
  legacy_context().console.write_error_line(text);
}
bool console_read_line(std::string& line) { return legacy_context().console.read_line(line); }
void console_flush() { legacy_context().console.flush(); }
void console_set_before_line(void (*hook)()) {
  // A null hook is passed on as an empty std::function, not as a wrapper around a null pointer.
  legacy_context().console.set_before_line(hook != nullptr ? std::function<void()>(hook) : nullptr);
}
bool console_error_is_terminal() { return legacy_context().console.error_is_terminal(); }
void console_write_status(std::string_view text) { legacy_context().console.write_status(text); }

bool write_line(int iunit, std::string_view text) {
  // Picks the overload that takes a UnitTable, so this is no recursion.
  return write_line(legacy_context().units, iunit, text);
}
BlockedLines::BlockedLines(int iunit) : BlockedLines(legacy_context().units, iunit) {}

namespace {
// Shorthand for the unit functions below, each of which acts on the same table as code using the
// context directly.
UnitTable& units() { return legacy_context().units; }
}  // namespace

int unit_open(int unit, const std::string& name, FileStatus status, FileAction action) {
  return units().open(unit, name, status, action);
}
bool unit_close(int unit, bool delete_file) { return units().close(unit, delete_file); }
int unit_finish(int unit, bool delete_file) { return units().finish(unit, delete_file); }
int unit_write_error(int unit) { return units().write_error(unit); }
WrittenMessage unit_last_message(int unit) { return units().last_message(unit); }
void unit_follow_messages(int unit) { units().follow_messages(unit); }
void unit_close_all() { units().close_all(); }
bool unit_is_open(int unit) { return units().is_open(unit); }
bool unit_is_readable(int unit) { return units().is_readable(unit); }
const std::string& unit_file_name(int unit) { return units().file_name(unit); }
long unit_line_number(int unit) { return units().line_number(unit); }
ReadStatus unit_read_line(int unit, std::string& line, std::size_t max_length) {
  // Goes through the checked read rather than units().read_line, so a line that is too long stops
  // the run instead of coming back as kTooLong.
  return read_line(legacy_context(), unit, line, max_length);
}
ReadStatus unit_read_line_view(int unit, std::string_view& line, std::size_t max_length) {
  return read_line_view(legacy_context(), unit, line, max_length);
}
bool unit_backspace(int unit) { return units().backspace(unit); }
bool unit_write_line(int unit, std::string_view text) { return units().write_line(unit, text); }
bool unit_write_text(int unit, std::string_view text) { return units().write_text(unit, text); }
void unit_flush(int unit) { units().flush(unit); }
int unit_holding_file(const std::string& name) { return units().holding_file(name); }
const std::string* file_opened_before(const std::string& name) {
  return units().file_opened_before(name);
}
const std::vector<std::string>& files_read() { return units().files_read(); }
void forget_opened_files() { units().forget_opened_files(); }

}  // namespace kalvorin
