// Diagnostic lines on standard error.
#include "base/diagnostics.h"

#include "base/legacy_context.h"

namespace kalvorin {
namespace {
std::string tagged(std::string_view tag, std::string_view kind, std::string_view text) {
  std::string line;
  line.reserve(tag.size() + kind.size() + text.size() + 4);
  line.append(tag).append(": ").append(kind).append(": ").append(text);
  return line;
}
}  // namespace

std::string warning_text(const RunContext& ctx, std::string_view text) {
  return tagged(ctx.diagnostic_tag, "warning", text);
}
std::string error_line_text(const RunContext& ctx, std::string_view text) {
  return tagged(ctx.diagnostic_tag, "error", text);
}
std::string note_text(const RunContext& ctx, std::string_view text) {
  return tagged(ctx.diagnostic_tag, "note", text);
}

void write_warning(RunContext& ctx, std::string_view text) {
  ctx.console.write_error_line(warning_text(ctx, text));
}
void write_error_line(RunContext& ctx, std::string_view text) {
  ctx.console.write_error_line(error_line_text(ctx, text));
}
void write_note(RunContext& ctx, std::string_view text) {
  ctx.console.write_error_line(note_text(ctx, text));
}

void set_diagnostic_tag(std::string_view tag) { legacy_context().diagnostic_tag = tag; }
std::string warning_text(std::string_view text) { return warning_text(legacy_context(), text); }
std::string error_line_text(std::string_view text) {
  return error_line_text(legacy_context(), text);
}
std::string note_text(std::string_view text) { return note_text(legacy_context(), text); }
void write_warning(std::string_view text) { write_warning(legacy_context(), text); }
void write_error_line(std::string_view text) { write_error_line(legacy_context(), text); }
void write_note(std::string_view text) { write_note(legacy_context(), text); }

}  // namespace kalvorin
