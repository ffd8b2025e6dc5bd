// Warnings and error lines beside the program's layouts: one line each on
// standard error, prefixed with the program's name, so that scripts reading
// standard output and the main output file see no change.
#ifndef KALVORIN_BASE_DIAGNOSTICS_H_
#define KALVORIN_BASE_DIAGNOSTICS_H_

#include <string>
#include <string_view>

namespace kalvorin {

// The name that starts every diagnostic line: "kalvorin" unless the runner's
// main has chosen "kalvorin-runner".
inline constexpr std::string_view kMainProgramTag = "kalvorin";
inline constexpr std::string_view kRunnerProgramTag = "kalvorin-runner";
void set_diagnostic_tag(std::string_view tag);

// "TAG: warning: TEXT", "TAG: error: TEXT" and "TAG: note: TEXT" (what a
// job beyond the main output file's layout tells its user).
std::string warning_text(std::string_view text);
std::string error_line_text(std::string_view text);
std::string note_text(std::string_view text);

// Writes the line to standard error.
void write_warning(std::string_view text);
void write_error_line(std::string_view text);
void write_note(std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_BASE_DIAGNOSTICS_H_
