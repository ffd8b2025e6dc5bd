// Console lines on standard output and standard input; the status text on
// standard error.
#include "platform/console.h"

#include <cstdio>

#include "platform/process.h"
#include "platform/units.h"

namespace kalvorin {
namespace {
void (*g_before_line)() = nullptr;
long g_line_count = 0;

void before_line() {
  if (g_before_line != nullptr) g_before_line();
}
}  // namespace

void console_write_line(std::string_view text) {
  before_line();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  ++g_line_count;
}

long console_line_count() { return g_line_count; }

void console_write_error_line(std::string_view text) {
  before_line();
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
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

void console_set_before_line(void (*hook)()) { g_before_line = hook; }

bool console_error_is_terminal() { return os::stream_is_terminal(stderr); }

void console_write_status(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kalvorin
