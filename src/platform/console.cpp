// Console lines on standard output and standard input.
#include "platform/console.h"

#include <cstdio>

#include "platform/units.h"

namespace kalvorin {

void console_write_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

bool console_read_line(std::string& line) {
  line.clear();
  std::fflush(stdout);
  int c = std::getchar();
  if (c == EOF) return false;
  // An input without line ends (a device) is read no further than the
  // longest line of a file.
  while (c != EOF && c != '\n' && line.size() < kMaxLineBytes) {
    line.push_back(static_cast<char>(c));
    c = std::getchar();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void console_flush() { std::fflush(stdout); }

}  // namespace kalvorin
