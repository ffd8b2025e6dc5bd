// The console: lines to standard output, lines from standard input.
#ifndef KALVORIN_PLATFORM_CONSOLE_H_
#define KALVORIN_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace kalvorin {

void console_write_line(std::string_view text);

// Reads one line (without its line end), at most kMaxLineBytes of it;
// false at end of input.
bool console_read_line(std::string& line);

void console_flush();

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_CONSOLE_H_
