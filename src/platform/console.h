// The console: lines to standard output, lines from standard input, and a
// status line that lives on standard error when that is a terminal.
#ifndef KALVORIN_PLATFORM_CONSOLE_H_
#define KALVORIN_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace kalvorin {

void console_write_line(std::string_view text);

// Lines written to standard output so far, to tell whether a message has
// reached it.
long console_line_count();

// One line to standard error, for messages that must not mix with the
// program's output.
void console_write_error_line(std::string_view text);

// Reads one line (without its line end), at most kMaxLineBytes of it;
// false at end of input.
bool console_read_line(std::string& line);

void console_flush();

// HOOK (nullptr: none) runs before every console line, so that a status line
// can take itself off the terminal first.
void console_set_before_line(void (*hook)());

// True when standard error is a terminal.
bool console_error_is_terminal();

// Writes TEXT to standard error as it is, without a line end, after anything
// still pending on standard output, so that the two keep their order.
void console_write_status(std::string_view text);

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_CONSOLE_H_
