// Diagnostic lines on standard error.
#include "base/diagnostics.h"

#include "platform/console.h"

namespace kalvorin {
namespace {
// The program's identity, chosen once by its main before anything is written.
std::string_view g_tag = kMainProgramTag;

std::string tagged(std::string_view kind, std::string_view text) {
  std::string line;
  line.reserve(g_tag.size() + kind.size() + text.size() + 4);
  line.append(g_tag).append(": ").append(kind).append(": ").append(text);
  return line;
}
}  // namespace

void set_diagnostic_tag(std::string_view tag) { g_tag = tag; }

std::string warning_text(std::string_view text) { return tagged("warning", text); }
std::string error_line_text(std::string_view text) { return tagged("error", text); }
std::string note_text(std::string_view text) { return tagged("note", text); }

void write_warning(std::string_view text) { console_write_error_line(warning_text(text)); }
void write_error_line(std::string_view text) { console_write_error_line(error_line_text(text)); }
void write_note(std::string_view text) { console_write_error_line(note_text(text)); }

}  // namespace kalvorin
