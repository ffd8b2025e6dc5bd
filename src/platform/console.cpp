// Console lines on standard output and standard input; the status text on
// standard error.
#include "platform/console.h"

#include <cstdio>

#include "platform/process.h"
#include "platform/units.h"

namespace kalvorin {

void Console::write_line(std::string_view text) {
  before_line();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  ++line_count_;
}

void Console::write_error_line(std::string_view text) {
  before_line();
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

bool Console::read_line(std::string& line) {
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

void Console::flush() { std::fflush(stdout); }

bool Console::error_is_terminal() const { return os::stream_is_terminal(stderr); }

void Console::write_status(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kalvorin
