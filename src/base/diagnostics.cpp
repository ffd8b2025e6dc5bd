// Diagnostic lines on standard error.
#include "base/diagnostics.h"

#include "base/run_context.h"

namespace kalvorin {
namespace {
std::string tagged(std::string_view tag, std::string_view kind, std::string_view text) {
  std::string line;
  // The 4 is the two ": " separators: "kalvorin", "note" and a text of 10 characters reserve 8 + 4
  // + 10 + 4 = 26, so the appends never have to grow the line.
  line.reserve(tag.size() + kind.size() + text.size() + 4);
  line.append(tag).append(": ").append(kind).append(": ").append(text);
  return line;
}
}  // namespace

std::string warning_text(const RunContext& ctx, std::string_view text) {
  // The tag is read at each call, so a main that changes diagnostic_tag changes the lines built
  // after that.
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
  // Notes share the error stream with warnings.
  ctx.console.write_error_line(note_text(ctx, text));
}

}  // namespace kalvorin
