// Warnings and error lines beside the program's layouts: one line each on
// standard error, prefixed with the program's name, so that scripts reading
// standard output and the main output file see no change.
#ifndef KALVORIN_BASE_DIAGNOSTICS_H_
#define KALVORIN_BASE_DIAGNOSTICS_H_

#include <string>
#include <string_view>

#include "base/run_context.h"

namespace kalvorin {

// "TAG: warning: TEXT", "TAG: error: TEXT" and "TAG: note: TEXT" (what a
// job beyond the main output file's layout tells its user), TAG being the
// context's diagnostic tag.
std::string warning_text(const RunContext& ctx, std::string_view text);
std::string error_line_text(const RunContext& ctx, std::string_view text);
std::string note_text(const RunContext& ctx, std::string_view text);

// Writes the line to standard error.
void write_warning(RunContext& ctx, std::string_view text);
void write_error_line(RunContext& ctx, std::string_view text);
void write_note(RunContext& ctx, std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_DIAGNOSTICS_H_
