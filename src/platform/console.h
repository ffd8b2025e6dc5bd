// The console: lines to standard output, lines from standard input, and a
// status line that lives on standard error when that is a terminal.
#ifndef KALVORIN_PLATFORM_CONSOLE_H_
#define KALVORIN_PLATFORM_CONSOLE_H_

#include <functional>
#include <string>
#include <string_view>

namespace kalvorin {

// The standard streams as one run uses them. The streams are the process's;
// what is the run's is the count of lines and the hook before each line.
class Console {
 public:
  void write_line(std::string_view text);

  // Lines written to standard output so far, to tell whether a message has
  // reached it.
  long line_count() const { return line_count_; }

  // One line to standard error, for messages that must not mix with the
  // program's output.
  void write_error_line(std::string_view text);

  // Reads one line (without its line end), at most kMaxLineBytes of it;
  // false at end of input.
  bool read_line(std::string& line);

  void flush();

  // HOOK (empty: none) runs before every console line, so that a status line
  // can take itself off the terminal first.
  void set_before_line(std::function<void()> hook) { before_line_ = std::move(hook); }

  // True when standard error is a terminal.
  bool error_is_terminal() const;

  // Writes TEXT to standard error as it is, without a line end, after anything
  // still pending on standard output, so that the two keep their order.
  void write_status(std::string_view text);

 private:
  void before_line() {
    if (before_line_) before_line_();
  }

  std::function<void()> before_line_;
  long line_count_ = 0;
};

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_CONSOLE_H_
